// A session that goes on, under node: the page's own xterm.js (xterm.mjs),
// the line editor and the kept session as the page has them, with the
// program's side, the screen reader's split and the page around them
// standing in.
import { test } from "node:test";
import assert from "node:assert/strict";
import { makeSession } from "../../../web/src/session.mjs";
import { makeLineEditor } from "../../../web/src/line_editor.mjs";
import { makeTranscript } from "../../../web/src/transcript.mjs";
import { loadXterm } from "./xterm.mjs";

const { Terminal } = loadXterm();
const bytes = (text) => new TextEncoder().encode(text);
// Once all written so far is parsed: xterm.js calls write callbacks in order.
const settle = (term) => new Promise((done) => term.write("", done));
const rows = (term) => Array.from({ length: term.buffer.active.length },
  (_, y) => term.buffer.active.getLine(y).translateToString(true).trimEnd()).join("\n").trimEnd();

const prompt = "Ctrl+Cで終了します\nカード枚数：m = ";

// The page around a session: its buttons and events, and a program that
// writes `prompt` a task after each start.
function pageOf() {
  const elements = {};
  const element = () => ({ hidden: true, textContent: "", addEventListener() {} });
  globalThis.window = { addEventListener() {} };
  globalThis.document = { getElementById: (id) => (elements[id] ??= element()), addEventListener() {} };
  const term = new Terminal({ cols: 40, rows: 10, convertEol: true });
  const editor = makeLineEditor(term);
  const transcript = makeTranscript();
  const reader = { output() {}, answered() {}, waits() {}, ended() {} };
  const session = makeSession({ term, fitSoon() {}, outputComing() {}, editor, reader, transcript, say() {}, copy() {} });
  const output = (text) => session.show(text.slice(text.lastIndexOf("\n")), bytes(text), () => {});
  const bridge = {
    closed: false,
    waiting: true,
    busy: false,
    starts: 0,
    start() {
      this.closed = false;
      this.starts++;
      setTimeout(() => output(prompt));
    },
    interrupt() { this.closed = true; },
    handOver() {},
    endInput() { this.closed = true; },
  };
  session.connect(bridge, { hide() {}, show() {} });
  output(prompt);
  return { term, transcript, session, bridge };
}

test("a run started again follows the word that the last one ended, with its cursor shown, however soon Enter comes", async () => {
  const cases = [
    { how: "Ctrl+C", end: (session) => session.type("\x03"), stopped: "カード枚数：m = ^C" },
    { how: "the program's own end", end: (session) => session.showEnded(), stopped: "カード枚数：m =" },
  ];
  // Enter once the terminal has drawn the end, or queued behind the key that
  // ended it while the page was busy, before the terminal's next task.
  for (const enterAtOnce of [false, true]) {
    for (const { how, end, stopped } of cases) {
      const what = `${how}, Enter ${enterAtOnce ? "at once" : "once drawn"}`;
      const { term, transcript, session, bridge } = pageOf();
      await settle(term);
      end(session);
      if (!enterAtOnce)
        await settle(term);
      session.type("\r");
      while (bridge.starts === 0)
        await settle(term);
      await new Promise((done) => setTimeout(done));
      await settle(term);
      const expected = ["Ctrl+Cで終了します", stopped, "［終了しました。Enter でもう一度］", "Ctrl+Cで終了します", "カード枚数：m ="];
      assert.equal(rows(term), expected.join("\n"), `${what}: the screen`);
      assert.equal(term._core.coreService.isCursorHidden, false, `${what}: the cursor hidden in the new run`);
      assert.equal(transcript.text(), expected.join("\n") + "\n", `${what}: the kept session`);
    }
  }
});
