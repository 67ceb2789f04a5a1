// The line editor under node: what it holds after each key, and what it
// draws, held against a small terminal (screen.mjs) at widths where the line
// wraps and where it does not.
import { test } from "node:test";
import assert from "node:assert/strict";
import { makeLineEditor, keysOf, wholeCharacters } from "../../../web/src/line_editor.mjs";
import { makeScreen, cellsOf } from "./screen.mjs";
import { loadXterm, logicalLines } from "./xterm.mjs";

const prompt = "カード枚数：m = ";
const left = "\x1b[D", right = "\x1b[C", home = "\x1b[H", end = "\x1b[F", del = "\x1b[3~", backspace = "\x7f";
const up = "\x1b[A", down = "\x1b[B", wordLeft = "\x1b[1;5D", wordRight = "\x1b[1;5C";
const escape = "\x1b", insertKey = "\x1b[2~";

// An editor after a prompt, on a screen `cols` wide; enter() takes the line
// and starts a fresh screen with the prompt again.
function editorAt(cols, before = prompt) {
  const at = { screen: makeScreen(cols) };
  const term = { get cols() { return at.screen.cols; }, write: (text) => at.screen.write(text) };
  at.editor = makeLineEditor(term);
  at.type = (data) => keysOf(data).forEach((key) => at.editor.key(key));
  at.screen.write(before);
  at.editor.shown(before);
  at.enter = () => {
    const text = at.editor.take();
    at.screen = makeScreen(cols);
    at.screen.write(before);
    at.editor.shown("\n" + before);
    return text;
  };
  return at;
}

// Where each character of `text` starts, laid out in `cols` columns, and where it ends.
function layOut(text, cols) {
  const at = [];
  let row = 0, column = 0;
  const rows = [""];
  for (const character of text) {
    const cells = cellsOf(character);
    if (cells > 0 && column + cells > cols) {
      row++;
      column = 0;
      rows.push("");
    }
    at.push({ row, column });
    rows[row] += character;
    column += cells;
  }
  return { at, end: { row, column }, text: rows.map((r) => r.trimEnd()).join("|") };
}

// The screen shows the prompt and the line, the cursor where the editor's is.
function expectDrawn({ screen, editor }, cursorAt, what) {
  const shown = prompt + editor.text;
  const layout = layOut(shown, screen.cols);
  assert.equal(screen.text, layout.text, `${what}: the screen`);
  const index = [...prompt].length + [...editor.text.slice(0, cursorAt)].length;
  const cursor = index < layout.at.length ? layout.at[index] : layout.end;
  assert.deepEqual(screen.cursor, cursor, `${what}: the cursor`);
}

// Keys typed, what the line then holds, and where its cursor is (in UTF-16 units of it).
const cases = [
  { what: "text typed", keys: ["abc"], text: "abc", cursor: 3 },
  { what: "← ← then typed", keys: ["abc", left, left, "X"], text: "aXbc", cursor: 2 },
  { what: "→ past the end", keys: ["ab", right, right, "c"], text: "abc", cursor: 3 },
  { what: "Home, Delete", keys: ["abc", home, del], text: "bc", cursor: 0 },
  { what: "Home, End, typed", keys: ["abc", home, end, "d"], text: "abcd", cursor: 4 },
  { what: "Home by another sequence", keys: ["abc", "\x1bOH", "X"], text: "Xabc", cursor: 1 },
  { what: "Backspace: an emoji whole", keys: ["5😀", backspace], text: "5", cursor: 1 },
  { what: "Backspace: a kana and its sound mark", keys: ["か\u3099", backspace], text: "", cursor: 0 },
  { what: "Backspace: a skin tone with its hand", keys: ["a👍🏽b", left, backspace], text: "ab", cursor: 1 },
  { what: "Backspace: a flag", keys: ["1🇯🇵", backspace], text: "1", cursor: 1 },
  { what: "Backspace: full-width digits", keys: ["１２３", backspace, backspace], text: "１", cursor: 1 },
  { what: "Delete: a full-width character", keys: ["１２３", home, del], text: "２３", cursor: 0 },
  { what: "a mark typed alone joins the character before", keys: ["か", "\u3099", backspace], text: "", cursor: 0 },
  { what: "Ctrl+← by word", keys: ["12 34 56", wordLeft, "X"], text: "12 34 X56", cursor: 7 },
  { what: "Ctrl+← twice", keys: ["12 34 56", wordLeft, wordLeft, "X"], text: "12 X34 56", cursor: 4 },
  { what: "Ctrl+→ by word", keys: ["12 34", home, wordRight, "X"], text: "12X 34", cursor: 3 },
  { what: "Ctrl+U", keys: ["abc def", left, left, left, "\x15"], text: "def", cursor: 0 },
  { what: "Ctrl+K", keys: ["abc def", home, right, right, "\x0b"], text: "ab", cursor: 2 },
  { what: "Esc clears the line", keys: ["abc def", left, left, escape], text: "", cursor: 0 },
  { what: "Esc, then typed", keys: ["abc", escape, "5"], text: "5", cursor: 1 },
  { what: "Insert: overwriting", keys: ["12345", home, right, insertKey, "ab"], text: "1ab45", cursor: 3 },
  { what: "Insert: overwriting past the end", keys: ["12", left, insertKey, "abc"], text: "1abc", cursor: 4 },
  { what: "Insert twice: inserting again", keys: ["12", home, insertKey, insertKey, "a"], text: "a12", cursor: 1 },
  { what: "Insert: a full-width character over a narrow one", keys: ["123", home, insertKey, "５"], text: "５23", cursor: 1 },
  { what: "a long line, wrapped, then edited in the middle", keys: ["1234567890".repeat(3), home, right, del, "あ"], text: "1あ34567890" + "1234567890".repeat(2), cursor: 2 },
  { what: "wide characters at a row's end", keys: ["あいうえおかきくけこさしすせそ", left, left, left, backspace], text: "あいうえおかきくけこさすせそ", cursor: 11 },
];

for (const cols of [10, 17, 80]) {
  test(`the line editor at ${cols} columns`, async (t) => {
    for (const c of cases) {
      await t.test(c.what, () => {
        const at = editorAt(cols);
        c.keys.forEach(at.type);
        assert.equal(at.editor.text, c.text);
        expectDrawn(at, c.cursor, c.what);
      });
    }
  });
}

test("keys the editor does not take", () => {
  const { editor } = editorAt(80);
  for (const key of ["\x07", "\x1b[Z", "\x1b[15~"])
    assert.equal(editor.key(key), false, JSON.stringify(key));
  assert.equal(editor.text, "");
});

test("Tab: typed as itself, shown as blanks up to the next stop", () => {
  const { editor, type, screen } = editorAt(80, "");
  type("5\t2");
  assert.equal(editor.text, "5\t2");
  assert.equal(screen.text, "5       2");
  assert.equal(editor.take(), "5\t2");
  assert.equal(editor.echo, "5       2");
});

test("taking the line: history, ↑ and ↓, the line typed before ↑", async (t) => {
  const { editor, type } = editorAt(80);
  for (const line of ["5", "2", "2", "100 1"]) {
    type(line);
    editor.take();
  }
  await t.test("↑ goes back through what was taken, once for a line repeated", () => {
    const seen = [];
    for (let i = 0; i < 4; i++) {
      type(up);
      seen.push(editor.text);
    }
    assert.deepEqual(seen, ["100 1", "2", "5", "5"]);
  });
  await t.test("↓ comes back to the line typed before ↑", () => {
    type(down + down + down);
    assert.equal(editor.text, "");
    type("abc" + up + down);
    assert.equal(editor.text, "abc");
  });
  await t.test("a line taken without remembering it stays out of the history", () => {
    editor.take({ remember: false });
    type("secret");
    editor.take({ remember: false });
    type(up);
    assert.equal(editor.text, "100 1");
  });
});

test("hidden while the program writes, and shown again after it", () => {
  const at = editorAt(12);
  at.type("1234567890abc");
  at.editor.hide();
  assert.equal(at.screen.text, layOut(prompt, 12).text);
  at.editor.show();
  expectDrawn(at, 13, "shown again");
});

// Taking the line with what ends it (a line feed, ^C): in one write, so
// that nothing (a resize when a run ends) comes between the cursor's move
// to a full row's end, where it waits to wrap, and what follows.
test("taken with its end, in one write", () => {
  const cols = 12;
  const cases = [
    { what: "the cursor in a line that fills its row", before: "m = ", keys: ["12345678", left, left], screen: "m = 12345678|^C" },
    { what: "an empty line after output that fills its row", before: "0123456789ab", keys: [], screen: "0123456789ab|^C" },
    { what: "a short line", before: "m = ", keys: ["5"], screen: "m = 5^C" },
  ];
  for (const { what, before, keys, screen } of cases) {
    const at = editorAt(cols, before);
    keys.forEach(at.type);
    const writes = [];
    const write = at.screen.write;
    at.screen.write = (text) => { writes.push(text); write(text); };
    at.editor.take({ remember: false, end: "^C\n" });
    assert.equal(writes.length, 1, `${what}: ${JSON.stringify(writes)}`);
    assert.equal(at.screen.text, screen, what);
    assert.deepEqual(at.screen.cursor, { row: screen.split("|").length, column: 0 }, what);
  }
});

test("the logical line set back to what the terminal shows (output dropped before it was shown)", () => {
  const at = editorAt(12, "0123456789ab");
  const shown = at.editor.logicalLine;
  at.editor.shown("\nABCDEFGHIJKL"); // handed over, then dropped: it too fills its row
  at.editor.logicalLine = shown;
  at.editor.take({ remember: false, end: "^C\n" });
  assert.equal(at.screen.text, "0123456789ab|^C");
});

test("keysOf: escape sequences, control characters and runs of text", () => {
  assert.deepEqual(keysOf("ab\x1b[1;5Dc\r\x03\x1bOH\x7fあ😀"),
    ["ab", "\x1b[1;5D", "c", "\r", "\x03", "\x1bOH", "\x7f", "あ😀"]);
  assert.deepEqual(keysOf(""), []);
});

test("F3: the last line again, from where the cursor is", async (t) => {
  const cases = [
    { what: "on an empty line", typed: "", text: "100 2000" },
    { what: "after what was typed", typed: "5", text: "500 2000" },
    { what: "after more than the last line", typed: "100 2000 7", text: "100 2000 7" },
  ];
  for (const c of cases)
    await t.test(c.what, () => {
      const at = editorAt(12);
      at.type("100 2000");
      at.enter();
      at.type(c.typed + "\x1bOR");
      assert.equal(at.editor.text, c.text);
      expectDrawn(at, c.text.length, c.what);
    });
  await t.test("with no line before it, nothing", () => {
    const { editor, type } = editorAt(80);
    type("\x1bOR");
    assert.equal(editor.text, "");
  });
});

test("Ctrl+Z: kept in the line, shown as ^Z", () => {
  const { editor, type, screen } = editorAt(80, "");
  type("5\x1a");
  assert.equal(editor.text, "5\x1a");
  assert.equal(screen.text, "5^Z");
  type(backspace);
  assert.equal(screen.text, "5");
  type("\x1a");
  assert.equal(editor.take(), "5\x1a");
  assert.equal(editor.echo, "5^Z");
});

test("the history as a list, and a line of it put back", () => {
  const { editor, type } = editorAt(80);
  for (const line of ["5", "2", "100 1"]) {
    type(line);
    editor.take();
  }
  assert.deepEqual(editor.history, ["5", "2", "100 1"]);
  type("draft");
  editor.recall(1);
  assert.equal(editor.text, "2");
  type(down + down);
  assert.equal(editor.text, "draft");
});

// F7's list sends the line chosen (editor.recall, then Enter): chosen while
// the same line, brought back by ↑, was being edited, it is put back as it
// was typed, as any other line of the list is.
test("a line of the history put back while it is being edited after ↑", () => {
  const cases = [
    { what: "edited at its end", keys: [up, backspace], index: 2 },
    { what: "edited, then the line before it chosen", keys: [up, backspace], index: 1 },
    { what: "emptied by Ctrl+U", keys: [up, "\x15"], index: 2 },
    { what: "two lines back, edited", keys: [up, up, "9"], index: 1 },
  ];
  for (const { what, keys, index } of cases) {
    const { editor, type } = editorAt(80);
    for (const line of ["5", "2", "100 1"]) {
      type(line);
      editor.take();
    }
    keys.forEach(type);
    editor.recall(index);
    assert.equal(editor.text, editor.history[index], what);
  }
});

test("whole characters from what the terminal sends", () => {
  const cases = [
    { what: "text as it is", sent: ["5😀", "x"], got: ["5😀", "x"] },
    { what: "an emoji, then its second half again (WebKit)", sent: ["5", "😀", "\ude00"], got: ["5", "😀", ""] },
    { what: "a pair split between two sends", sent: ["5\ud83d", "\ude00"], got: ["5", "😀"] },
    { what: "a first half alone, then text", sent: ["\ud83d", "a"], got: ["", "a"] },
  ];
  for (const c of cases) {
    const whole = wholeCharacters();
    assert.deepEqual(c.sent.map(whole), c.got, c.what);
  }
});

// A resize's hold on the program's output: there is no program here.
const noOutput = () => () => {};

// A line taller than the terminal (a phone with its keyboard up keeps some
// 8 rows): its first rows are out of reach of the cursor once they have
// scrolled up. The screen shows the rows of the line the editor holds, the
// cursor's among them, as many as fit and from the line's first row when it
// fits again; Enter leaves the whole line in the scrollback as handed over.
test("a line taller than the terminal", async (t) => {
  const { Terminal } = loadXterm();
  const line = "1234567890".repeat(25);
  const cases = [
    { what: "Home, then typed", keys: [home, "X"], text: "X" + line, cursor: 1 },
    { what: "Home, then Delete", keys: [home, del], text: line.slice(1), cursor: 0 },
    { what: "Home, →, then Backspace", keys: [home, right, backspace], text: line.slice(1), cursor: 0 },
    { what: "Ctrl+U from the middle", keys: [home, right, right, "\x15"], text: line.slice(2), cursor: 0 },
    { what: "Esc", keys: [escape], text: "", cursor: 0 },
    { what: "Home, then End and typed", keys: [home, "X", end, "Y"], text: "X" + line + "Y", cursor: 252 },
    { what: "typed on at the end", keys: ["abcdefghij".repeat(5)], text: line + "abcdefghij".repeat(5), cursor: 300 },
    { what: "Ctrl+K in the middle: the line fits again", keys: [home, ...Array(40).fill(right), "\x0b"], text: line.slice(0, 40), cursor: 40 },
    { what: "Backspace at the end, the line fitting again", keys: Array(200).fill(backspace), text: line.slice(0, 50), cursor: 50 },
    { what: "the cursor a screen up, then typed", keys: [...Array(200).fill(left), "X"], text: line.slice(0, 50) + "X" + line.slice(50), cursor: 51 },
    // As the page does it: every resize (a phone's keyboard coming up, a
    // turn) waits until the line is off the screen.
    { what: "narrower, at the line's start", keys: [home], resize: [20, 8], text: line, cursor: 0 },
    { what: "wider, at the line's end", keys: [], resize: [40, 8], text: line, cursor: 250 },
    { what: "taller, at the line's start", keys: [home, "X"], resize: [30, 20], after: [right], text: "X" + line, cursor: 2 },
    { what: "shorter, at the line's start", size: [30, 20], keys: [home], resize: [30, 8], after: ["X"], text: "X" + line, cursor: 1 },
    { what: "shorter, at the line's end", size: [30, 20], keys: [], resize: [30, 8], after: ["Y"], text: line + "Y", cursor: 251 },
    // Made shorter, then Enter at once: the terminal pushed its top rows
    // into the scrollback, and no cursor movement reaches them.
    { what: "shorter, then Enter", size: [30, 20], keys: [], resize: [30, 8], text: line, cursor: 250 },
    { what: "shorter at the line's start, then Enter", size: [30, 20], keys: [home], resize: [30, 8], text: line, cursor: 0 },
    { what: "shorter still, then Enter", size: [30, 20], keys: [], resize: [30, 3], text: line, cursor: 250 },
    { what: "turned: wider and shorter", size: [30, 20], keys: [], resize: [40, 3], text: line, cursor: 250 },
    { what: "turned: narrower and shorter, at the line's start", size: [30, 20], keys: [home], resize: [20, 8], after: ["X"], text: "X" + line, cursor: 1 },
    { what: "typed while the shorter terminal waits", size: [30, 20], keys: [home], resize: [30, 8], during: ["X", right], text: "X" + line, cursor: 2 },
  ];
  for (const c of cases)
    await t.test(c.what, async () => {
      const [cols, rows] = c.size ?? [30, 8];
      const term = new Terminal({ cols, rows, convertEol: true });
      const editor = makeLineEditor(term);
      const parsed = () => new Promise((done) => term.write("", done));
      term.write("before\n" + prompt);
      editor.shown("before\n" + prompt);
      editor.key(line);
      c.keys.forEach((key) => editor.key(key));
      if (c.resize) {
        await parsed();
        const resized = new Promise((done) => editor.resizeAround(() => done(term.resize(...c.resize)), noOutput));
        c.during?.forEach((key) => editor.key(key));
        await resized;
        await parsed();
        c.after?.forEach((key) => editor.key(key));
      }
      await parsed();
      assert.equal(editor.text, c.text);
      const buffer = term.buffer.active;
      const screen = Array.from({ length: term.rows }, (_, y) => buffer.getLine(buffer.baseY + y).translateToString(true).trimEnd());
      const layout = layOut(prompt + c.text, term.cols);
      const shown = layout.text.split("|");
      const index = [...prompt].length + c.cursor;
      const cursor = index < layout.at.length ? layout.at[index] : layout.end;
      // The line's row on the screen's top row; below 0, the line starts
      // lower, and all of it is on the screen.
      const top = cursor.row - buffer.cursorY;
      assert.ok(top < 0 ? shown.length <= term.rows + top : top <= Math.max(shown.length - term.rows, 0),
        `rows ${top}… of ${shown.length} on the screen`);
      const lineFrom = Math.max(-top, 0);
      assert.deepEqual(screen.slice(lineFrom), screen.slice(lineFrom).map((_, y) => shown[top + lineFrom + y] ?? ""), "the screen");
      assert.equal(buffer.cursorX, cursor.column, "the cursor");
      assert.equal(editor.take({ end: "\n" }), c.text);
      await parsed();
      // The logical line above the cursor; then every row up to the
      // cursor's, the scrollback's too: the line once.
      const above = logicalLines(buffer);
      assert.equal(above.at(-1), (prompt + c.text).trimEnd(), "the line taken");
      assert.deepEqual(above, ["before", (prompt + c.text).trimEnd()], "the rows up to the cursor");
    });
});

// Enter before the terminal is made shorter or given a new width: the line
// is taken at the size it was typed at, once, whole, and the terminal is
// resized after it. A line taller than the terminal it was typed in, or
// wider than the new width, is the one that shows it, its rows drawn for
// one size parsed at another otherwise.
test("Enter while a resize waits", async (t) => {
  const { Terminal } = loadXterm();
  const line = "1234567890".repeat(25);
  const cases = [
    { what: "a line that fits", size: [30, 20], resize: [30, 8], keys: [] },
    { what: "a line that fits, at its start", size: [30, 20], resize: [30, 8], keys: [home] },
    { what: "a line taller than the terminal", size: [30, 8], resize: [30, 4], keys: [] },
    { what: "a line taller than the terminal, at its start", size: [30, 8], resize: [30, 4], keys: [home] },
    { what: "narrower", size: [30, 8], resize: [20, 8], keys: [] },
    { what: "narrower, at the line's start", size: [30, 8], resize: [20, 8], keys: [home] },
    { what: "wider", size: [30, 8], resize: [40, 8], keys: [] },
    { what: "turned", size: [30, 20], resize: [40, 8], keys: [] },
  ];
  for (const c of cases)
    await t.test(c.what, async () => {
      const term = new Terminal({ cols: c.size[0], rows: c.size[1], convertEol: true });
      const editor = makeLineEditor(term);
      term.write("before\n" + prompt);
      editor.shown("before\n" + prompt);
      editor.key(line);
      c.keys.forEach((key) => editor.key(key));
      await new Promise((done) => term.write("", done));
      const resized = new Promise((done) => editor.resizeAround(() => done(term.resize(...c.resize)), noOutput));
      assert.equal(editor.take({ end: "\n" }), line);
      await resized;
      await new Promise((done) => term.write("", done));
      const buffer = term.buffer.active;
      assert.equal(term.rows, c.resize[1]);
      assert.deepEqual(logicalLines(buffer), ["before", prompt + line], "the rows up to the cursor");
      assert.equal(buffer.cursorX, 0);
    });
});

// A wait whose line was taken, then a new line and a second wait before
// the first is over (xterm.js ends a write task after 12 ms, as a reflow of
// a long scrollback may take): the first wait draws nothing of the second's.
test("a second shorter terminal while the first one's line is taken", async () => {
  const { Terminal, clock } = loadXterm();
  const term = new Terminal({ cols: 30, rows: 20, convertEol: true });
  const editor = makeLineEditor(term);
  const parsed = () => new Promise((done) => term.write("", done));
  term.write("before\n" + prompt);
  editor.shown("before\n" + prompt);
  editor.key("a".repeat(250));
  await parsed();
  await new Promise((done) => editor.resizeAround(() => {
    term.resize(30, 12);
    clock.now += 20;
    done();
  }, noOutput));
  editor.take({ end: "\n" });
  term.write(prompt);
  editor.shown("\n" + prompt);
  editor.key("b".repeat(250));
  await new Promise((done) => editor.resizeAround(() => done(term.resize(30, 4)), noOutput));
  await parsed();
  await parsed();
  editor.take({ end: "\n" });
  await parsed();
  assert.deepEqual(logicalLines(term.buffer.active), ["before", prompt + "a".repeat(250), prompt + "b".repeat(250)]);
});

// A character that takes no cell (a zero-width space, a sound mark typed
// alone) typed at a full row's end: no cursor movement reaches the end of a
// full row, and writing that character again leaves the cursor on the row's
// last cell, not waiting to wrap: what is typed next went over that cell.
test("a character that takes no cell typed at a full row's end", async (t) => {
  const { Terminal } = loadXterm();
  const cases = [
    { what: "a zero-width space", before: "m = ", keys: ["123456", "\u200b", "a"] },
    { what: "a zero-width space typed with the row", before: "m = ", keys: ["123456\u200b", "a"] },
    { what: "a sound mark alone after a prompt that fills its row", before: "0123456789", keys: ["\u3099", "a"] },
  ];
  for (const c of cases)
    await t.test(c.what, async () => {
      const term = new Terminal({ cols: 10, rows: 5, convertEol: true });
      const editor = makeLineEditor(term);
      term.write(c.before);
      editor.shown(c.before);
      c.keys.forEach((key) => editor.key(key));
      await new Promise((done) => term.write("", done));
      assert.deepEqual(logicalLines(term.buffer.active, { withCursor: true }), [c.before + c.keys.join("")]);
    });
});
