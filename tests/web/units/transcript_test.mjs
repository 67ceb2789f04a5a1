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

// The lines are kept in blocks of about `blockBytes` bytes: the same cases
// with blocks of a line or a few, and with one block for all.
const blockSizes = [1, 30, undefined];

// Its text and its bytes, which must say the same.
function textOf(transcript, typing) {
  const text = transcript.text(typing);
  const bytes = Buffer.concat(transcript.bytes(typing));
  assert.equal(bytes.toString("utf8"), text, "the bytes are the text's UTF-8");
  return text;
}

test("the text kept is the text written, in whatever pieces it came", () => {
  const expected = session.replace(/ $/, "") + "\n";
  for (const blockBytes of blockSizes)
    for (const size of [1, 2, 3, 7, 64, session.length]) {
      const transcript = makeTranscript({ blockBytes });
      piecesOf(session, size).forEach(transcript.write);
      assert.equal(textOf(transcript), expected, `in pieces of ${size}, blocks of ${blockBytes ?? "many"} bytes`);
    }
});

test("the program's bytes are kept as its text would be, cut anywhere, inside a character too", () => {
  // A byte-order mark that begins a line is a character of it, kept.
  const written = "\ufeff先頭\n" + session + "\u3000\n終わり\u00a0 \n😀\n";
  const bytes = new TextEncoder().encode(written);
  const expected = written.split("\n").map((line) => line.trimEnd()).join("\n").trimEnd() + "\n";
  for (const blockBytes of blockSizes)
    for (const size of [1, 2, 5, 64, bytes.length]) {
      const transcript = makeTranscript({ blockBytes });
      for (let at = 0; at < bytes.length; at += size)
        transcript.writeBytes(bytes.slice(at, at + size));
      assert.equal(textOf(transcript), expected, `in pieces of ${size} bytes, blocks of ${blockBytes ?? "many"} bytes`);
      assert.equal(transcript.size, expected.length, `its size, in pieces of ${size} bytes`);
      assert.deepEqual(transcript.linesFrom(0).lines, expected.split("\n").slice(0, -1), `its lines, in pieces of ${size} bytes`);
    }
});

test("a line's blanks at its end are those trimEnd drops, and no others", () => {
  const blanks = [" ", "\t", "\r", "\v", "\f", "\u00a0", "\u1680", "\u2000", "\u2005", "\u200a", "\u2028", "\u2029",
    "\u202f", "\u205f", "\u3000", "\ufeff"];
  const others = ["\u0085", "\u200b", "\u180e", "\u3001", "\u2010", "\u00a1", "\uff00", "x"];
  for (const blockBytes of blockSizes)
    for (const end of [...blanks, ...others]) {
      const line = `a${end}${end}`;
      const transcript = makeTranscript({ blockBytes });
      transcript.writeBytes(new TextEncoder().encode(`${line}\nb\n`));
      assert.equal(textOf(transcript), `${line.trimEnd()}\nb\n`, `a line ending in U+${end.codePointAt(0).toString(16)}`);
    }
});

test("what the text holds at its end", async (t) => {
  const cases = [
    { what: "nothing written", written: [], typing: "", text: "\n" },
    { what: "a prompt and a line being typed", written: ["m = "], typing: "5 2", text: "m = 5 2\n" },
    { what: "blanks at lines' ends dropped, as a terminal's copy", written: ["a   \nb \n"], typing: "", text: "a\nb\n" },
    { what: "empty lines at the end dropped", written: ["a\n\n\n"], typing: "", text: "a\n" },
    { what: "empty lines inside kept", written: ["a\n\nb\n"], typing: "", text: "a\n\nb\n" },
    { what: "empty lines at the end of older blocks dropped", written: ["a\n", "\n".repeat(100)], typing: " ", text: "a\n" },
    { what: "only empty lines", written: ["\n\n  \n"], typing: "", text: "\n" },
    { what: "a blank line being typed after empty lines", written: ["a\n\n"], typing: "  ", text: "a\n" },
  ];
  for (const c of cases)
    await t.test(c.what, () => {
      for (const blockBytes of blockSizes) {
        const transcript = makeTranscript({ blockBytes });
        c.written.forEach(transcript.write);
        assert.equal(textOf(transcript, c.typing), c.text, `blocks of ${blockBytes ?? "many"} bytes`);
      }
    });
});

test("past its limit the oldest lines go, whole, and that is said once", () => {
  const lines = Array.from({ length: 1000 }, (_, i) => `line ${i}` + "回".repeat(i % 3));
  for (const blockBytes of blockSizes) {
    let said = 0;
    const transcript = makeTranscript({ limit: 100, dropping: () => said++, blockBytes });
    for (const line of lines)
      transcript.write(line + "\n");
    const text = textOf(transcript);
    const blocks = `blocks of ${blockBytes ?? "many"} bytes`;
    assert.ok(text.length <= 100 && text.length > 100 - 12, `${text.length} characters kept, ${blocks}`);
    const kept = text.trimEnd().split("\n");
    assert.deepEqual(kept, lines.slice(-kept.length), `the newest lines, in order, ${blocks}`);
    assert.equal(transcript.dropped, lines.length - kept.length, blocks);
    assert.equal(transcript.size, text.length, blocks);
    assert.equal(said, 1, blocks);
  }
});

test("the lines from a number on: those kept, the newest at most, so many or so long at a time, numbered across what was dropped", () => {
  const lines = Array.from({ length: 50 }, (_, i) => `line ${i}` + "回".repeat(i % 3));
  const all = { count: Infinity };
  for (const blockBytes of blockSizes) {
    const blocks = `blocks of ${blockBytes ?? "many"} bytes`;
    const transcript = makeTranscript({ limit: 200, blockBytes });
    for (const line of lines)
      transcript.write(line + "\n");
    transcript.write("a line not yet ended");
    const kept = lines.length - transcript.dropped;
    assert.ok(transcript.dropped > 0 && kept > 5, blocks);
    const first = transcript.dropped;
    // Lines 45 to 49 are 7, 8, 9, 7 and 8 characters long, with their line feeds 8, 9, 10, 8 and 9.
    for (const [from, most, take, expected, given] of [
      [0, Infinity, all, lines.slice(first), first], // dropped lines are not there
      [45, Infinity, all, lines.slice(45), 45],
      [0, 3, all, lines.slice(-3), 47],
      [48, 5, all, lines.slice(48), 48],
      [50, Infinity, all, [], 50],                  // none ended since
      [0, Infinity, { count: 2 }, lines.slice(first, first + 2), first],
      [45, Infinity, { count: 3 }, lines.slice(45, 48), 45],
      [46, 6, { count: 1 }, lines.slice(46, 47), 46],
      [0, 5, { count: 3 }, lines.slice(45, 48), 45], // the newest five, three of them
      [49, Infinity, { count: 10 }, lines.slice(49), 49],
      [46, Infinity, { count: 0 }, [], 46],
      [45, Infinity, { characters: 17 }, lines.slice(45, 47), 45], // just so
      [45, Infinity, { characters: 16 }, lines.slice(45, 46), 45],
      [45, Infinity, { characters: 1 }, lines.slice(45, 46), 45],  // one line at least
      [45, Infinity, { characters: 0 }, lines.slice(45, 46), 45],
      [0, 3, { characters: 18 }, lines.slice(47, 49), 47],
      [45, Infinity, { count: 2, characters: 100 }, lines.slice(45, 47), 45],
      [45, Infinity, { count: 5, characters: 27 }, lines.slice(45, 48), 45],
      [50, Infinity, { characters: 5 }, [], 50],
      [46, Infinity, { count: 0, characters: 100 }, [], 46],
      // The newest lines that so many characters hold (line feeds counted), the newest one at least.
      [0, { characters: 17 }, all, lines.slice(48), 48],
      [0, { characters: 16 }, all, lines.slice(49), 49],
      [0, { characters: 1 }, all, lines.slice(49), 49],
      [0, { characters: 35 }, all, lines.slice(47), 47],
      [0, { characters: 36 }, all, lines.slice(46), 46],
      [0, { characters: 1e9 }, all, lines.slice(first), first],
      [0, { lines: 2, characters: 35 }, all, lines.slice(48), 48],
      [47, { characters: 35 }, { count: 1 }, lines.slice(47, 48), 47],
      [0, { characters: 36 }, { characters: 9 }, lines.slice(46, 47), 46],
    ]) {
      assert.deepEqual(transcript.linesFrom(from, typeof most === "number" ? { lines: most } : most, take),
        { lines: expected, first: given, next: 50 },
        `from ${from}, at most the newest ${JSON.stringify(most)}, ${JSON.stringify(take)}, ${blocks}`);
    }
    // Taken a few at a time, they are the lines taken at once.
    for (const take of [{ count: 1 }, { count: 2 }, { count: 7 }, { characters: 1 }, { characters: 9 }, { characters: 30 },
      { count: 2, characters: 30 }]) {
      const taken = [];
      for (let from = 0, next = 1; from < next;) {
        const some = transcript.linesFrom(from, { lines: 20 }, take);
        taken.push(...some.lines);
        from = some.first + some.lines.length;
        next = some.next;
      }
      assert.deepEqual(taken, transcript.linesFrom(0, { lines: 20 }).lines, `${JSON.stringify(take)} at a time, ${blocks}`);
    }
  }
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

test("kept later, in slices or at a read, it is the same session", async (t) => {
  const bytes = new TextEncoder().encode(session.repeat(50) + "\u3000\n😀\n");
  const expected = new TextDecoder().decode(bytes).split("\n").map((line) => line.trimEnd()).join("\n").trimEnd() + "\n";
  // How many of the waiting pieces are kept after each write (all at a read).
  const cases = [
    { what: "none until read", steps: 0 },
    { what: "one piece a write", steps: 1 },
    { what: "a read halfway", steps: 0, readAt: 0.5 },
    { what: "under a limit that drops lines", steps: 1, limit: 2000 },
  ];
  for (const c of cases)
    await t.test(c.what, () => {
      for (const size of [7, 5000, bytes.length]) {
        const jobs = [];
        const transcript = makeTranscript({ soon: (job) => jobs.push(job), blockBytes: 64, limit: c.limit });
        const reference = makeTranscript({ blockBytes: 64, limit: c.limit });
        for (let at = 0; at < bytes.length; at += size) {
          transcript.writeBytes(bytes.slice(at, at + size));
          reference.writeBytes(bytes.slice(at, at + size));
          for (let s = 0; s < c.steps && jobs.length; s++)
            if (!jobs[0](-Infinity))
              jobs.shift();
          if (c.readAt && at <= bytes.length * c.readAt && at + size > bytes.length * c.readAt)
            assert.equal(textOf(transcript), textOf(reference), `read halfway, in pieces of ${size} bytes`);
        }
        const text = textOf(transcript);
        assert.equal(text, textOf(reference), `in pieces of ${size} bytes`);
        if (!c.limit)
          assert.equal(text, expected, `in pieces of ${size} bytes`);
        assert.equal(transcript.dropped, reference.dropped);
        assert.equal(transcript.size, reference.size);
      }
    });
});
