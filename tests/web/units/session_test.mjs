// A session that goes on, under node: the page's own xterm.js (xterm.mjs),
// the line editor and the kept session as the page has them, with the
// program's side (or the bridge to a stand-in program), the screen reader's
// split and the page around them standing in.
import { test } from "node:test";
import assert from "node:assert/strict";
import { makeBridge } from "../../../web/src/bridge.mjs";
import { makeSession } from "../../../web/src/session.mjs";
import { makeLineEditor } from "../../../web/src/line_editor.mjs";
import { makeTranscript } from "../../../web/src/transcript.mjs";
import { loadXterm, logicalLines } from "./xterm.mjs";

const { Terminal, clock } = loadXterm();
const bytes = (text) => new TextEncoder().encode(text);
// Once all written so far is parsed: xterm.js calls write callbacks in order.
const settle = (term) => new Promise((done) => term.write("", done));
const rows = (term) => Array.from({ length: term.buffer.active.length },
  (_, y) => term.buffer.active.getLine(y).translateToString(true).trimEnd()).join("\n").trimEnd();

const prompt = "Ctrl+Cで終了します\nカード枚数：m = ";

// The page around a session: its buttons and events, and a program that
// writes `prompt` a task after each start; or, given `program` (a stand-in
// for the program's module, called with its handlers at each start), the
// page's own bridge to it.
function pageOf({ limit = Infinity, cols = 40, rows = 10, program = null } = {}) {
  const elements = {};
  const element = () => ({ hidden: true, textContent: "", addEventListener(type, then) { this[`on${type}`] = then; } });
  const programScript = { content: { querySelector: () => ({ textContent: "" }) } };
  globalThis.window = { addEventListener() {} };
  globalThis.document = {
    getElementById: (id) => (id === "program" ? programScript : (elements[id] ??= element())),
    addEventListener() {},
    createElement: () => ({}),
    body: { append() {} },
  };
  const term = new Terminal({ cols, rows, convertEol: true });
  const editor = makeLineEditor(term);
  const transcript = makeTranscript({ limit });
  const reader = { output() {}, answered() {}, waits() {}, ended() {} };
  const said = [], copied = [];
  const session = makeSession({ term, fitSoon() {}, outputComing() {}, editor, reader, transcript,
    say: (text) => said.push(text), copy: (text) => copied.push(text) });
  // A click on one of the session's buttons.
  const click = (id) => elements.session.onclick({ target: { closest: () => ({ id }) } });
  if (program) {
    globalThis.createDownunder = program;
    const bridge = makeBridge({ show: session.show, unshow: session.unshow, waits() {}, ended: session.showEnded,
      failed: session.failed });
    session.connect(bridge, { hide() {}, show() {} });
    bridge.start();
    // The page's fit to a new size (terminal.mjs), through the line editor
    // as main.mjs wires it.
    const resize = (newCols, newRows, then = () => {}) =>
      editor.resizeAround(() => { term.resize(newCols, newRows); then(); }, () => bridge.hold());
    return { term, editor, transcript, session, bridge, said, copied, click, resize };
  }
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
  return { term, transcript, session, bridge, said, copied, click };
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

// すべてコピー: the line being typed as the screen shows it (a Tab as the
// blanks it moved over, as a line sent is kept); a selection, whole, with
// no word of the older lines that the kept session has dropped.
test("すべてコピー: the line being typed as shown, and a selection said to lack nothing", async () => {
  {
    const { term, session, copied, click } = pageOf();
    session.type("5\t2");
    await settle(term);
    click("copy-all");
    assert.deepEqual(copied, [rows(term) + "\n"], "the session copied with a Tab typed and not sent");
  }
  {
    const { term, session, transcript, said, copied, click } = pageOf({ limit: 20 });
    for (let i = 0; i < 5; i++)
      session.type(`${i}\r`);
    await settle(term);
    await transcript.settled();
    assert.ok(transcript.dropped > 0, "the kept session dropped no line: the case proves nothing");
    term.hasSelection = () => true;
    term.getSelection = () => "m = 3";
    click("copy-all");
    assert.deepEqual([copied, said.at(-1)], [["m = 3"], "コピーしました。"], "a selection copied");
  }
});

// A long session is handed to the asynchronous clipboard as a promise of its
// text; where the engine takes only a Blob (Chromium before 133), as a Blob.
// The text is the transcript's parts, decoded as one.
test("すべてコピー of a long session, as text or where the clipboard takes a Blob only", async () => {
  const takesText = async (data) => {
    if (typeof data !== "string")
      throw new TypeError("a string only");
    return data;
  };
  const takesBlob = async (data) => {
    if (typeof data === "string" || data.type !== "text/plain")
      throw new TypeError("only a Blob of the item's type");
    return data.text();
  };
  for (const [what, take] of [["text", takesText], ["a Blob", takesBlob]]) {
    const { term, transcript, said, click } = pageOf();
    await settle(term);
    const line = "\n" + "x".repeat(99);
    for (let i = 0; i < 11000; i++)
      transcript.write(line);
    transcript.write("\n回目");
    await transcript.settled();
    assert.ok(transcript.bytes().length > 2, `${what}: the session kept in one part: the case proves nothing`);
    const handed = [];
    class ClipboardItem {
      constructor(items) { this.data = items["text/plain"]; }
    }
    const clipboard = { async write([item]) { handed.push(await take(await item.data)); } };
    Object.defineProperty(globalThis, "navigator", { value: { clipboard }, configurable: true });
    globalThis.ClipboardItem = ClipboardItem;
    try {
      click("copy-all");
      for (let i = 0; i < 1000 && said.at(-1) === "コピーしています…"; i++)
        await new Promise((done) => setTimeout(done, 10));
      assert.equal(said.at(-1), "コピーしました。", what);
      assert.deepEqual(handed, [transcript.text()], `${what}: the text handed over`);
      assert.ok(handed[0].endsWith("x\n回目\n"), `${what}: the last line`);
    } finally {
      delete globalThis.ClipboardItem;
      delete globalThis.navigator;
    }
  }
});

// Ctrl+D or Ctrl+Z then Enter typed while a long pass is still being
// written ends the input the program reads next; the pass goes on, and
// Ctrl+C must still stop it, as it does in a console. The program, as
// console/web.cpp hands its output over, each write awaited: the prompt, a
// line read, then trial after trial without end (a pass of some billion
// trials) until it is let go or the case is over.
test("Ctrl+C stops a pass after the input was ended while the pass was written", async () => {
  const row = Array.from({ length: 100 }, (_, i) => String(i + 1).padStart(5)).join("");
  const cases = [
    { how: "Ctrl+D on an empty line", keys: "\x04" },
    { how: "Ctrl+Z then Enter", keys: "\x1a\r" },
  ];
  for (const { how, keys } of cases) {
    const trials = { written: 0, over: false };
    const program = async (handlers) => {
      await handlers.showOutput(bytes(prompt));
      await handlers.takeTyped(1024);
      await handlers.showOutput(bytes("試行前：\n" + row));
      while (!trials.over) {
        const some = [];
        for (let i = 0; i < 200; i++)
          some.push(`\n${++trials.written}回目:\n${row}`);
        await handlers.showOutput(bytes(some.join("")));
      }
    };
    const { term, session, bridge } = pageOf({ cols: 100, program });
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
      await settled(term, 5);
      assert.equal(session.ended, true, `${how}: the session has not ended after Ctrl+C`);
      assert.equal(trials.written, stoppedAt, `${how}: the pass went on after Ctrl+C`);
    } finally {
      trials.over = true;
    }
  }
});

// ---- A new size while the program asks, computes or writes ----
// xterm.js leaves the cursor's own wrapped rows as they were at a new width
// and reflows the rest; the page draws the cursor's logical line again. The
// program's text before its question takes two rows at 30 columns, three at
// 20, one at 40.
const before = "x".repeat(40);
const rowsUpToCursor = (term) => Array.from({ length: term.buffer.active.baseY + term.buffer.active.cursorY + 1 },
  (_, y) => term.buffer.active.getLine(y).translateToString(true).trimEnd());
// The rows logical lines of ASCII take at `cols`.
const rowsAt = (lines, cols) => lines.flatMap((line) => line.match(new RegExp(`.{1,${cols}}`, "g")) ?? [""]);
// The last row a pass has shown: the one above the cursor.
const rowAboveCursor = (term) => rowsUpToCursor(term).at(-2);
// Several of xterm.js's turns, everything written parsed at each.
async function settled(term, turns = 4) {
  for (let i = 0; i < turns; i++)
    await settle(term);
}
// A stand-in program that asks each question in turn, reading a line after each.
const asking = (...questions) => async (handlers) => {
  for (const question of questions) {
    await handlers.showOutput(bytes(question));
    await handlers.takeTyped(1024);
  }
};
// A stand-in program's pass without end, 50 rows a write, until `pass.over`.
const endlessPass = (pass) => async (handlers) => {
  await handlers.showOutput(bytes("first\n"));
  for (let i = 0; !pass.over; i++)
    await handlers.showOutput(bytes(Array.from({ length: 50 }, (_, j) => `row ${i}.${j}\n`).join("")));
};
// Where a stand-in program waits (it computes) until the test opens it.
function gate() {
  let open;
  const opened = new Promise((done) => { open = done; });
  return { open, opened };
}
// Until the program waits for a line, everything written parsed.
async function untilWaiting({ term, bridge }) {
  for (let i = 0; i < 20 && !bridge.waiting; i++) {
    await settle(term);
    await new Promise((done) => setTimeout(done));
  }
  await settled(term);
}
// The page resized while its program computes, held at `computing`; then
// the program goes on until it waits for a line.
async function resizeWhileComputing(page, size, computing) {
  await settled(page.term);
  page.resize(...size);
  await settled(page.term);
  computing.open();
  await untilWaiting(page);
}

test("the question's line at a new width, whatever comes between the resize and its redraw", async (t) => {
  const program = asking(before + "m = ", before + "n = ");
  const cases = [
    // Turned while the question is still unparsed: it comes at the new width.
    { what: "turned as the question comes", steps: async (page, cols) => page.resize(cols, 10),
      lines: [before + "m = 5"] },
    // Enter while the resize waits: the line is taken at the old width, the
    // next question written at once, and the resize comes after it.
    { what: "Enter while the resize waits", steps: async (page, cols) => {
      await untilWaiting(page);
      page.session.type("12");
      await settle(page.term);
      page.resize(cols, 10);
      page.session.type("\r");
    }, lines: [before + "m = 12", before + "n = 5"] },
    // The resize ends xterm.js's task (a reflow of a long scrollback may
    // take its 12 ms), and Enter comes before the line is drawn again.
    { what: "Enter after the resize, before the line is drawn again", steps: async (page, cols) => {
      await untilWaiting(page);
      page.session.type("12");
      await settle(page.term);
      await new Promise((done) => page.resize(cols, 10, () => { clock.now += 20; setTimeout(done); }));
      page.session.type("\r");
    }, lines: [before + "m = 12", before + "n = 5"] },
  ];
  for (const c of cases)
    for (const cols of [20, 40])
      await t.test(`${c.what}, 30 to ${cols} columns`, async () => {
        const page = pageOf({ cols: 30, program });
        await c.steps(page, cols);
        await untilWaiting(page);
        page.session.type("5");
        await untilWaiting(page);
        assert.deepEqual(rowsUpToCursor(page.term), rowsAt(c.lines, cols));
      });
});

// Turned (a new width and height) with nothing typed while the program has
// a line under way: it computes, or its pass goes on in pieces behind the
// one the terminal holds. Nothing is drawn over the program's rows: the
// line above them stays, and nothing shows twice.
test("a turn with nothing typed while the program's line is under way", async (t) => {
  const cases = [
    { what: "it computes", pieces: ["x".repeat(64)], turnOnceParsed: true },
    { what: "a pass goes on", pieces: ["x".repeat(64), "y".repeat(10), "z".repeat(10)], turnOnceParsed: false },
  ];
  for (const c of cases)
    for (const [cols, rows] of [[20, 12], [40, 6]]) // 64 x's: 3 rows at 30 columns, 4 at 20, 2 at 40
      await t.test(`${c.what}, 30×10 to ${cols}×${rows}`, async () => {
        const computing = gate();
        const program = async (handlers) => {
          await Promise.all(["first\n" + c.pieces[0], ...c.pieces.slice(1)].map((text) => handlers.showOutput(bytes(text))));
          await computing.opened;
          await handlers.showOutput(bytes("\nnext"));
          await handlers.takeTyped(1024);
        };
        const page = pageOf({ cols: 30, program });
        if (c.turnOnceParsed)
          await settled(page.term);
        page.resize(cols, rows);
        await settled(page.term, 6);
        computing.open();
        await untilWaiting(page);
        page.session.type("5");
        await untilWaiting(page);
        const shown = rowsUpToCursor(page.term);
        assert.deepEqual([shown[0], shown.at(-1)], ["first", "next5"], shown.join("|"));
        for (const piece of c.pieces)
          assert.ok(shown.slice(1, -1).join("").split(piece[0]).length - 1 <= piece.length, `${piece[0]} twice: ${shown.join("|")}`);
      });
});

// Turned during a pass, then Ctrl+C while the terminal holds a piece of the
// pass unparsed: that piece is dropped, and ^C follows what was shown, as
// without a turn.
test("Ctrl+C after a turn during a pass", async () => {
  const state = { over: false, parsed: "" };
  const page = pageOf({ cols: 30, program: endlessPass(state) });
  try {
    await settled(page.term);
    // Where the terminal stands when the key comes: the last row parsed.
    page.term.onWriteParsed(() => { state.parsed = rowAboveCursor(page.term); });
    await new Promise((done) => page.resize(40, 10, () => { clock.now += 20; setTimeout(done); }));
    const shownAtKey = state.parsed;
    page.session.type("\x03");
    await settled(page.term);
    const shown = rowsUpToCursor(page.term);
    const stopped = shown.indexOf("^C");
    assert.deepEqual(shown.slice(stopped - 1, stopped + 1), [shownAtKey, "^C"]);
  } finally {
    state.over = true;
  }
});

// A new width while the program does not wait, its line under way (it
// computes, or a piece of its pass ends mid-line): the terminal leaves that
// line's rows as they were, cut to a narrower width; the line is drawn
// again whole at the new width, and what comes after goes on from it.
test("a new width while the program's line is under way", async (t) => {
  const asks = (first) => async (handlers, opened) => {
    await handlers.showOutput(bytes(first));
    await opened;
    await handlers.showOutput(bytes("m = "));
    await handlers.takeTyped(1024);
  };
  const cases = [
    { what: "it computes mid-line, then asks on that line", keys: "5",
      program: asks("first\n" + "x".repeat(40)), lines: ["first", "x".repeat(40) + "m = 5"] },
    { what: "typed ahead while it computes mid-line; it asks while the resize waits", ahead: "5",
      program: asks("first\n" + "x".repeat(40)), lines: ["first", "x".repeat(40) + "m = 5"] },
    { what: "a pass's piece ends mid-line, the next one ends the line", keys: "5", widths: [20],
      program: async (handlers, opened) => {
        await handlers.showOutput(bytes("first\n" + "y".repeat(64)));
        await opened;
        await handlers.showOutput(bytes("z".repeat(10) + "\nnext"));
        await handlers.takeTyped(1024);
      }, lines: ["first", "y".repeat(64) + "z".repeat(10), "next5"] },
  ];
  for (const c of cases)
    for (const cols of c.widths ?? [20, 40])
      await t.test(`${c.what}, 30 to ${cols} columns`, async () => {
        const computing = gate();
        const page = pageOf({ cols: 30, program: (handlers) => c.program(handlers, computing.opened) });
        await settled(page.term);
        if (c.ahead)
          page.session.type(c.ahead);
        await settle(page.term);
        page.resize(cols, 10);
        if (c.ahead)
          computing.open(); // the question comes before the terminal has parsed the line taken off
        await settled(page.term);
        computing.open();
        await untilWaiting(page);
        if (c.keys)
          page.session.type(c.keys);
        await untilWaiting(page);
        assert.deepEqual(logicalLines(page.term.buffer.active, { withCursor: true }), c.lines);
      });
});

// Enter while a resize waits, and the next line typed at once (a paste of
// two lines): the line after Enter waits for the resize too. Drawn at the
// old size, a line taller than the new height would have its first rows
// pushed up out of reach, and drawn again below.
test("Enter and a long line typed at once while a resize waits", async (t) => {
  const program = asking("m = ", "n = ", "o = ");
  for (const [cols, rows] of [[30, 8], [30, 4], [20, 8], [40, 8]])
    await t.test(`30×20 to ${cols}×${rows}`, async () => {
      const page = pageOf({ cols: 30, rows: 20, program });
      await untilWaiting(page);
      page.session.type("a".repeat(250));
      await settle(page.term);
      page.resize(cols, rows);
      page.session.type("\r" + "b".repeat(250));
      await untilWaiting(page);
      page.session.type("c\r");
      await untilWaiting(page);
      assert.deepEqual(logicalLines(page.term.buffer.active), ["m = " + "a".repeat(250), "n = " + "b".repeat(250) + "c"]);
    });
});

// Enter while a resize waits, the program's answer long enough to end
// xterm.js's tasks (a line feed each), a key after the next question and
// before the resize, which itself takes xterm.js's 12 ms (a reflow of a
// long scrollback); then keys and Enter: none is drawn for the new width
// on rows still at the old one.
test("keys and Enter while the answer and the resize take xterm.js's tasks", async (t) => {
  const cases = [
    { what: "a key, then Enter", keys: "8\r", line: "78" },
    { what: "Home, a key, then Enter", keys: "\x018\r", line: "87" },
  ];
  for (const c of cases)
    for (const cols of [20, 40])
      await t.test(`${c.what}, 30 to ${cols} columns`, async () => {
        const page = pageOf({ cols: 30, program: asking("m = ", "ok\n" + before + "n = ", "o = ") });
        await untilWaiting(page);
        page.session.type("12");
        await settle(page.term);
        let slow = false;
        page.term.onLineFeed(() => { if (slow) clock.now += 20; });
        let resized = false;
        page.resize(cols, 10, () => { clock.now += 20; resized = true; });
        page.session.type("\r");
        slow = true;
        while (!page.bridge.waiting)
          await new Promise((done) => setTimeout(done));
        slow = false;
        page.session.type("7");
        while (!resized)
          await new Promise((done) => setTimeout(done));
        page.session.type(c.keys);
        await untilWaiting(page);
        page.session.type("5");
        await untilWaiting(page);
        assert.deepEqual(logicalLines(page.term.buffer.active, { withCursor: true }), ["m = 12", "ok", before + "n = " + c.line, "o = 5"]);
      });
});

// The program's line ends exactly at a full row's end (a piece of a pass
// split there, or a question answered ahead, the answer's output following
// it on its line), and the terminal is resized before the rest of the line
// comes, its width kept: a phone's keyboard coming up or going down. At a
// full row's end the cursor waits to wrap; xterm.js's resize puts it back
// on the row's last cell (Buffer.resize: x = min(x, cols - 1)); the rest
// of the line must not be written over that cell.
test("the program's line at a full row's end, then a resize that keeps the width", async (t) => {
  const full = "x".repeat(60); // two rows at 30 columns
  const cases = [
    { what: "shorter (the keyboard up)", size: [30, 6] },
    { what: "taller (the keyboard down)", size: [30, 14] },
  ];
  for (const c of cases)
    await t.test(c.what, async () => {
      const computing = gate();
      const program = async (handlers) => {
        await handlers.showOutput(bytes("first\n" + full));
        await computing.opened;
        await handlers.showOutput(bytes("yz\nm = "));
        await handlers.takeTyped(1024);
      };
      const page = pageOf({ cols: 30, rows: 10, program });
      await resizeWhileComputing(page, c.size, computing);
      page.session.type("5");
      await untilWaiting(page);
      assert.deepEqual(logicalLines(page.term.buffer.active, { withCursor: true }),
        ["first", full + "yz", "m = 5"]);
    });
});

// A turn, or the keyboard coming up, during a pass, and Ctrl+C at once,
// while the terminal still holds a piece of the pass unparsed: the piece
// is dropped and ^C follows the row shown at the key, as without the
// resize, whose empty writes wait behind the piece and are parsed after ^C
// (the piece would be up to 128 KiB, tens of milliseconds of xterm.js).
test("Ctrl+C at once after a resize during a pass", async (t) => {
  for (const size of [[40, 10], [30, 6]])
    await t.test(`30×10 to ${size.join("×")}`, async () => {
      const state = { over: false };
      const page = pageOf({ cols: 30, program: endlessPass(state) });
      try {
        await settled(page.term);
        while (!(page.term._core._writeBuffer._pendingData > 0)) // a piece of the pass handed over, not parsed
          await new Promise((done) => setTimeout(done));
        const shownAtKey = rowAboveCursor(page.term);
        page.resize(...size);
        page.session.type("\x03");
        await settled(page.term);
        const shown = logicalLines(page.term.buffer.active, { withCursor: true });
        const stopped = shown.indexOf("^C");
        assert.deepEqual(shown.slice(stopped - 1, stopped + 1), [shownAtKey, "^C"]);
      } finally {
        state.over = true;
      }
    });
});

// A paste that ends with a character that takes no cell (a zero-width
// space, a direction mark: Intl.Segmenter makes each a character of its
// own), then a key, mid-row. redraw() draws from the character before the
// first that changed; when that one takes no cell it is written first after
// a cursor movement, and xterm.js, with nothing before it to join (the CSI
// reset the parser's join state), gives it a cell of its own: what follows
// lands a column to the right, the editor's cursor is a column off from
// then on, and a later key draws over a character. The row's cells as the
// screen shows them, the marks left out.
const visible = (text) => text.replace(/[\u200b\u200e]/g, "");
test("a character that takes no cell, mid-row, then a key", async (t) => {
  const cases = [
    { what: "a zero-width space pasted, then a key", keys: ["ab\u200b", "c"] },
    { what: "the same word pasted three times", keys: ["x\u200b", "x\u200b", "x\u200b"] },
    { what: "a direction mark, then ← and a key", keys: ["a\u200eb", "\x1b[D", "X"] },
  ];
  for (const c of cases)
    await t.test(c.what, async () => {
      const program = async (handlers) => {
        await handlers.showOutput(bytes("m = "));
        await handlers.takeTyped(1024);
        await handlers.showOutput(bytes("n = "));
        await handlers.takeTyped(1024);
      };
      const page = pageOf({ cols: 30, program });
      await untilWaiting(page);
      for (const key of c.keys) {
        page.session.type(key);
        await settle(page.term);
      }
      page.session.type("\r");
      await untilWaiting(page);
      const sent = page.transcript.text().split("\n")[0];
      const row = page.term.buffer.active.getLine(0);
      const cells = Array.from({ length: page.term.cols }, (_, x) => visible(row.getCell(x).getChars()) || " ");
      assert.equal(cells.join("").trimEnd(), visible(sent));
    });
});

// The program's line taller than the terminal made shorter (the keyboard
// up) with a key typed ahead while it computes mid-line: the resize pushes
// the line's first rows into the scrollback, out of the cursor's reach,
// and the line goes on from its first row still on the screen: drawn again
// from the line's first row, that row would show twice, once in the
// scrollback.
test("a key typed ahead, then the keyboard up, the program's line taller than the screen", async (t) => {
  for (const size of [[30, 4], [30, 3]])
    await t.test(`30×10 to ${size.join("×")}`, async () => {
      const computing = gate();
      const long = "x".repeat(130); // five rows at 30 columns
      const program = async (handlers) => {
        await handlers.showOutput(bytes("first\n" + long));
        await computing.opened;
        await handlers.showOutput(bytes("m = "));
        await handlers.takeTyped(1024);
      };
      const page = pageOf({ cols: 30, program });
      await settled(page.term);
      page.session.type("5");
      await settle(page.term);
      page.resize(...size);
      await settled(page.term);
      computing.open();
      await untilWaiting(page);
      page.session.type("\r");
      await untilWaiting(page);
      assert.deepEqual(logicalLines(page.term.buffer.active), ["first", long + "m = 5"]);
    });
});

// A new width at which the cursor's logical line, the program's text with
// nothing typed, is taller than the screen (a pass's row of a hundred
// cards on a phone with its keyboard up): it is written again whole, its
// first rows going up into the scrollback as the program's text goes, not
// as a window around the cursor, which would draw its first rows and then
// draw over them, and nothing would write them again.
test("a new width at which the program's line under way is taller than the screen", async (t) => {
  const cases = [
    { what: "it computes mid-line", size: [20, 4], first: "y".repeat(90), rest: "z\nm = " },
    { what: "Ctrl+D hands the line over, the answer on its line", size: [20, 4], first: "m = ",
      typed: "y".repeat(86) + "\x04", rest: "z\nn = " },
  ];
  for (const c of cases)
    await t.test(`${c.what}, 30×10 to ${c.size.join("×")}`, async () => {
      const computing = gate();
      const program = async (handlers) => {
        await handlers.showOutput(bytes("first\n" + c.first));
        if (c.typed)
          await handlers.takeTyped(1024);
        await computing.opened;
        await handlers.showOutput(bytes(c.rest));
        await handlers.takeTyped(1024);
      };
      const page = pageOf({ cols: 30, program });
      await untilWaiting(page);
      if (c.typed)
        page.session.type(c.typed);
      await resizeWhileComputing(page, c.size, computing);
      page.session.type("5");
      await untilWaiting(page);
      const kept = page.transcript.text(page.editor.shownText).trimEnd().split("\n");
      assert.deepEqual(logicalLines(page.term.buffer.active, { withCursor: true }), kept);
    });
});

// A terminal made only taller (a phone's keyboard going down) while the
// program's line is taller than the screen was: xterm.js brings the line's
// first rows back down from the scrollback onto the screen. The line goes
// on from its first row on the screen now: drawn again from the row that
// was the screen's top, the rows above it would show twice.
test("a terminal made only taller, the program's line taller than the screen was", async (t) => {
  const long = "x".repeat(400); // fourteen rows at 30 columns, with "m = "
  const program = async (handlers) => {
    await handlers.showOutput(bytes("first\n" + long + "m = "));
    await handlers.takeTyped(1024);
    await handlers.showOutput(bytes("n = "));
    await handlers.takeTyped(1024);
  };
  for (const typed of ["", "ab"])
    for (const size of [[30, 12], [30, 14], [30, 20]])
      await t.test(`${typed ? "a line typed" : "nothing typed"}, 30×10 to ${size.join("×")}`, async () => {
        const page = pageOf({ cols: 30, rows: 10, program });
        await untilWaiting(page);
        page.session.type(typed);
        await untilWaiting(page);
        page.resize(...size);
        await untilWaiting(page);
        page.session.type("5\r");
        await untilWaiting(page);
        assert.deepEqual(logicalLines(page.term.buffer.active), ["first", long + "m = " + typed + "5"]);
      });
});
