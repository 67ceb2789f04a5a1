// What a screen reader is told, under node: each pass as one sentence, the
// prompt it waits at, and the lines for its copy; never an answer read back.
import { test } from "node:test";
import assert from "node:assert/strict";
import { makeReaderSplit, linesForCopy } from "../../../web/src/reader_split.mjs";

// The split reads the program's output as the UTF-8 the terminal is given.
const utf8 = (text) => new TextEncoder().encode(text);
function splitOf() {
  const split = makeReaderSplit();
  const output = split.output;
  split.output = (text) => output(utf8(text));
  return split;
}

const pass = "試行前：\n    1    2    3    4    5\n1回目:\n    1    3    5    4    2\n2回目:\n    1    5    2    4    3\n";

test("a session told at each wait", async (t) => {
  const split = splitOf();
  await t.test("the first prompt, with the line before it", () => {
    split.output("Ctrl+Cで終了します\nカード枚数：m = ");
    assert.equal(split.waits(), "Ctrl+Cで終了します カード枚数：m =");
  });
  await t.test("an answer is not told back; the next prompt is", () => {
    split.answered("5\n");
    split.output("試行回数：n = ");
    assert.equal(split.waits(), "試行回数：n =");
  });
  await t.test("a pass is one sentence, then the prompt", () => {
    split.answered("2\n");
    split.output(pass + "Ctrl+Cで終了します\nカード枚数：m = ");
    assert.equal(split.waits(), "5枚、2回の配り直しを表示しました。 Ctrl+Cで終了します カード枚数：m =");
  });
  await t.test("nothing new, nothing told", () => {
    assert.equal(split.waits(), "");
  });
});

test("the lines for the copy: no blank ones, headings on lines of their own", () => {
  // An answer typed ahead: the heading follows the prompt on its line.
  const session = ["Ctrl+Cで終了します", "カード枚数：m = 5 2", "試行回数：n = 試行前：", "    1    2", "", "   ", "試行前："];
  assert.deepEqual(linesForCopy(session),
    ["Ctrl+Cで終了します", "カード枚数：m = 5 2", "試行回数：n = ", "試行前：", "    1    2", "試行前："]);
});

test("a pass in any pieces is counted the same", () => {
  const text = "カード枚数：m = 100\n" + "試行前：\n" + "    1".repeat(100) + "\n" +
    Array.from({ length: 30 }, (_, i) => `${i + 1}回目:\n` + "    1".repeat(100) + "\n").join("") + "カード枚数：m = ";
  // In bytes, so that a piece may end within a character.
  const bytes = utf8(text);
  for (const size of [1, 5, 333, bytes.length]) {
    const split = makeReaderSplit();
    for (let at = 0; at < bytes.length; at += size)
      split.output(bytes.subarray(at, at + size));
    assert.equal(split.waits(), "カード枚数：m = 100 100枚、30回の配り直しを表示しました。 カード枚数：m =", `in pieces of ${size}`);
  }
});

test("a line typed ahead, or Ctrl+C, wherever it breaks a pass on the screen", () => {
  const text = "試行前：\n" + "    1".repeat(10) + "\n" +
    Array.from({ length: 12 }, (_, i) => `${i + 1}回目:\n` + "    1".repeat(10) + "\n").join("");
  const bytes = utf8(text);
  const rest = utf8("Ctrl+Cで終了します\nカード枚数：m = ");
  for (let cut = 1; cut < bytes.length; cut++) {
    // Typed ahead: echoed where the output stands, and the pass goes on.
    const ahead = makeReaderSplit();
    ahead.output(bytes.subarray(0, cut));
    ahead.answered("5 2\n");
    ahead.output(bytes.subarray(cut));
    ahead.output(rest);
    assert.equal(ahead.waits(), "10枚、12回の配り直しを表示しました。 Ctrl+Cで終了します カード枚数：m =", `typed ahead at byte ${cut}`);
    // Ctrl+C: the pass so far is told, and not the part of a line it broke off.
    const stopped = makeReaderSplit();
    stopped.output(bytes.subarray(0, cut));
    stopped.answered("^C\n");
    assert.match(stopped.ended(), cut < utf8("試行前：\n").length ? /^$/ : /^\d+枚、\d+回の配り直しを表示しました。$/,
      `Ctrl+C at byte ${cut}`);
    // The next run begins on a line of its own, and nothing of the broken one is told.
    stopped.answered("［終了しました。Enter でもう一度］\n");
    stopped.output(rest);
    assert.equal(stopped.waits(), "Ctrl+Cで終了します カード枚数：m =", `Ctrl+C at byte ${cut}, then a new run`);
  }
  // Typed ahead as the prompt after a pass was shown: it answers that prompt.
  for (const [answer, after, told] of [
    ["5\n", "試行回数：n = ", "10枚、12回の配り直しを表示しました。 Ctrl+Cで終了します 試行回数：n ="],
    ["x\n", "整数を入力してください\nカード枚数：m = ", "10枚、12回の配り直しを表示しました。 Ctrl+Cで終了します 整数を入力してください カード枚数：m ="],
  ]) {
    const split = makeReaderSplit();
    split.output(bytes);
    split.output(rest);
    split.answered(answer);
    split.output(utf8(after));
    assert.equal(split.waits(), told, `${JSON.stringify(answer)} typed ahead`);
    assert.equal(split.partial, after.slice(after.lastIndexOf("\n") + 1), `the line shown after ${JSON.stringify(answer)}`);
  }
});

test("what looks like a pass outside one is told as it is", () => {
  const split = splitOf();
  split.output("x\n1回目:\n    1    2\n\n  -  \nカード枚数：m = ");
  assert.equal(split.waits(), "x 1回目: 1    2 - カード枚数：m =");
  // A byte-order mark is a character of the line it begins, as written.
  split.output("\n試行前：\n    1    2\n\ufeff1回目:\n    2    1\nカード枚数：m = ");
  assert.equal(split.waits(), "2枚、0回の配り直しを表示しました。 1回目: 2    1 カード枚数：m =");
});

test("the end of the input is not told as a new question", () => {
  const split = splitOf();
  split.output("Ctrl+Cで終了します\nカード枚数：m = ");
  assert.equal(split.waits(), "Ctrl+Cで終了します カード枚数：m =");
  // Ctrl+D: the program ends the prompt's line and stops.
  split.output("\n");
  assert.equal(split.waits(), "");
  // A prompt told, then an answer refused on its line: only what is new.
  split.output("カード枚数：m = ");
  split.waits();
  split.answered("abc\n");
  split.output("数字を入力してください\nカード枚数：m = ");
  assert.equal(split.waits(), "数字を入力してください カード枚数：m =");
});
