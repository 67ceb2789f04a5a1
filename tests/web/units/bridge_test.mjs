// The bridge to the program and a session together, under node: the page's
// own xterm.js (xterm.mjs), the line editor and the kept session as the page
// has them, and a stand-in program that writes a long pass through the
// bridge's handlers as console/web.cpp does, each write awaited.
import { test } from "node:test";
import assert from "node:assert/strict";
import { makeBridge } from "../../../web/src/bridge.mjs";
import { makeSession } from "../../../web/src/session.mjs";
import { makeLineEditor } from "../../../web/src/line_editor.mjs";
import { makeTranscript } from "../../../web/src/transcript.mjs";
import { loadXterm } from "./xterm.mjs";

const { Terminal } = loadXterm();
const bytes = (text) => new TextEncoder().encode(text);
const settle = (term) => new Promise((done) => term.write("", done));
const row = (cards) => Array.from({ length: cards }, (_, i) => String(i + 1).padStart(5)).join("");

// A page whose program writes the prompt, reads a line, then writes trial
// after trial without end (a pass of some billion trials), until it is let go
// or the test is over (`trials.over`).
function pageOf() {
  const elements = {};
  const element = () => ({ hidden: true, textContent: "", addEventListener() {} });
  const program = { textContent: "" };
  globalThis.window = { addEventListener() {} };
  globalThis.document = {
    getElementById: (id) => (id === "program" ? { content: { querySelector: () => program } } : (elements[id] ??= element())),
    addEventListener() {},
    createElement: () => ({}),
    body: { append() {} },
  };
  const trials = { written: 0, over: false };
  globalThis.createDownunder = async (handlers) => {
    await handlers.showOutput(bytes("Ctrl+Cで終了します\nカード枚数：m = "));
    await handlers.takeTyped(1024);
    await handlers.showOutput(bytes("試行前：\n" + row(100)));
    while (!trials.over) {
      const some = [];
      for (let i = 0; i < 200; i++)
        some.push(`\n${++trials.written}回目:\n${row(100)}`);
      await handlers.showOutput(bytes(some.join("")));
    }
  };
  const term = new Terminal({ cols: 100, rows: 10, convertEol: true });
  const editor = makeLineEditor(term);
  const transcript = makeTranscript();
  const reader = { output() {}, answered() {}, waits() {}, ended() {} };
  const session = makeSession({ term, fitSoon() {}, outputComing() {}, editor, reader, transcript, say() {}, copy() {} });
  const bridge = makeBridge({ show: session.show, unshow: session.unshow, waits() {}, ended: session.showEnded,
    failed: session.failed });
  session.connect(bridge, { hide() {}, show() {} });
  bridge.start();
  return { term, session, bridge, trials };
}

// Ctrl+D or Ctrl+Z then Enter typed while a long pass is still being
// written ends the input the program reads next; the pass goes on, and
// Ctrl+C must still stop it, as it does in a console.
test("Ctrl+C stops a pass after the input was ended while the pass was written", async () => {
  const cases = [
    { how: "Ctrl+D on an empty line", keys: "\x04" },
    { how: "Ctrl+Z then Enter", keys: "\x1a\r" },
  ];
  for (const { how, keys } of cases) {
    const { term, session, bridge, trials } = pageOf();
    try {
      while (!bridge.waiting)
        await settle(term);
      session.type("1000000000\r");
      while (trials.written < 1000)
        await settle(term);
      session.type(keys);
      session.type("\x03");
      await settle(term);
      const stoppedAt = trials.written;
      for (let i = 0; i < 5; i++)
        await settle(term);
      assert.equal(session.ended, true, `${how}: the session has not ended after Ctrl+C`);
      assert.equal(trials.written, stoppedAt, `${how}: the pass went on after Ctrl+C`);
    } finally {
      trials.over = true;
    }
  }
});
