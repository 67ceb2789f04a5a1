// The transcript keeper under node: the session is what was written, in any
// pieces, whatever happened to the screen; its limit drops the oldest lines.
import { test } from "node:test";
import assert from "node:assert/strict";
import { makeTranscript } from "../../../web/src/transcript.mjs";

const session = "Ctrl+Cで終了します\nカード枚数：m = 5\n試行回数：n = 2\n試行前：\n" +
  "    1    2    3    4    5\n1回目:\n    1    3    5    4    2\n2回目:\n    1    5    2    4    3\n" +
  "Ctrl+Cで終了します\nカード枚数：m = ";

// Pieces of `text` cut every `size` UTF-16 units (a surrogate pair may be cut, as a decoder never does; not here).
const piecesOf = (text, size) => Array.from({ length: Math.ceil(text.length / size) }, (_, i) => text.slice(i * size, (i + 1) * size));

test("the text kept is the text written, in whatever pieces it came", () => {
  const expected = session.replace(/ $/, "") + "\n";
  for (const size of [1, 2, 3, 7, 64, session.length]) {
    const transcript = makeTranscript();
    piecesOf(session, size).forEach(transcript.write);
    assert.equal(transcript.text(), expected, `in pieces of ${size}`);
  }
});

test("what the text holds at its end", async (t) => {
  const cases = [
    { what: "nothing written", written: [], typing: "", text: "\n" },
    { what: "a prompt and a line being typed", written: ["m = "], typing: "5 2", text: "m = 5 2\n" },
    { what: "blanks at lines' ends dropped, as a terminal's copy", written: ["a   \nb \n"], typing: "", text: "a\nb\n" },
    { what: "empty lines at the end dropped", written: ["a\n\n\n"], typing: "", text: "a\n" },
    { what: "empty lines inside kept", written: ["a\n\nb\n"], typing: "", text: "a\n\nb\n" },
  ];
  for (const c of cases)
    await t.test(c.what, () => {
      const transcript = makeTranscript();
      c.written.forEach(transcript.write);
      assert.equal(transcript.text(c.typing), c.text);
    });
});

test("past its limit the oldest lines go, whole, and that is said once", () => {
  let said = 0;
  const transcript = makeTranscript({ limit: 100, dropping: () => said++ });
  const lines = Array.from({ length: 1000 }, (_, i) => `line ${i}`);
  for (const line of lines)
    transcript.write(line + "\n");
  const text = transcript.text();
  assert.ok(text.length <= 100, `${text.length} characters kept`);
  const kept = text.trimEnd().split("\n");
  assert.deepEqual(kept, lines.slice(-kept.length), "the newest lines, in order");
  assert.equal(transcript.dropped, lines.length - kept.length);
  assert.equal(said, 1);
});

test("a long pass is kept line for line, beyond any screen", () => {
  const transcript = makeTranscript();
  const row = "    1".repeat(100);
  let written = "";
  for (let trial = 1; trial <= 2000; trial++)
    written += `${trial}回目:\n${row}\n`;
  piecesOf(written, 4096).forEach(transcript.write);
  assert.equal(transcript.text(), written);
  assert.equal(transcript.dropped, 0);
});
