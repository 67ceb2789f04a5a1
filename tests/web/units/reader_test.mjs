// The screen reader's copy under node: what it holds, however its batches
// fall between the program's waits, is the kept session's newest lines as
// the copy has them, after a word that older ones are left out if they are,
// and then the prompt it waits at. A little of a page stands in: the
// elements the copy is made of, its idle callbacks, run when the test says,
// and a clock by which no output came for long.
import { test } from "node:test";
import assert from "node:assert/strict";
import { makeReader } from "../../../web/src/reader.mjs";
import { linesForCopy } from "../../../web/src/reader_split.mjs";
import { makeTranscript } from "../../../web/src/transcript.mjs";

class Element {
  constructor(tag) {
    this.tag = tag;
    this.textContent = "";
    this.parent = null;
  }
  remove() {
    if (this.parent)
      this.parent.kids.splice(this.parent.kids.indexOf(this), 1);
    this.parent = null;
  }
}
class Parent {
  kids = [];
  adopt(nodes) {
    const adopted = nodes.flatMap((node) => (node instanceof Fragment ? node.kids.splice(0) : [node]));
    adopted.forEach((node) => { node.remove(); node.parent = this; });
    return adopted;
  }
  append(...nodes) { this.kids.push(...this.adopt(nodes)); }
  prepend(...nodes) { this.kids.unshift(...this.adopt(nodes)); }
  replaceChildren(...nodes) {
    const adopted = this.adopt(nodes);
    this.kids.forEach((node) => { node.parent = null; });
    this.kids = adopted;
  }
  get children() { return this.kids; }
  get childElementCount() { return this.kids.length; }
  get firstElementChild() { return this.kids[0] ?? null; }
}
class Fragment extends Parent {}
const after = (node) => node.parent.kids.indexOf(node) + 1;

function pageOf() {
  const idle = [];
  const clock = { now: 0 };
  globalThis.window = { requestIdleCallback: (then) => idle.push(then) };
  globalThis.requestIdleCallback = window.requestIdleCallback;
  globalThis.document = {
    createElement: (tag) => new Element(tag),
    createDocumentFragment: () => new Fragment(),
    createRange: () => {
      const range = { start: 0, end: 0, parent: null };
      range.setStartAfter = (node) => { range.parent = node.parent; range.start = after(node); };
      range.setEndAfter = (node) => { range.end = after(node); };
      range.deleteContents = () => range.parent.kids.splice(range.start, range.end - range.start)
        .forEach((node) => { node.parent = null; });
      return range;
    },
  };
  Object.defineProperty(globalThis, "performance", { value: { now: () => clock.now }, configurable: true, writable: true });
  const box = { querySelector: () => null };
  const mirror = new Parent();
  return { idle, clock, box, mirror };
}

const utf8 = (text) => new TextEncoder().encode(text);
const row = (cards) => Array.from({ length: cards }, (_, i) => String(i + 1).padStart(5)).join("");
const passOf = (cards, trials) => "試行前：\n" + row(cards) + "\n" +
  Array.from({ length: trials }, (_, i) => `${i + 1}回目:\n${row(cards)}\n`).join("");
const prompt = "Ctrl+Cで終了します\nカード枚数：m = ";
const cutWord = (text) => text.startsWith("（これより前の出力は");
const promptShown = "カード枚数：m = ";
// As many as the terminal's scrollback holds: lines, and characters in them.
const copyHolds = { lines: 10000, characters: 10000 * 100 };

// Lists of thousands of long lines: where they part, not the whole of both.
function assertSameLines(actual, expected, what) {
  const shown = (line) => (line === undefined ? "nothing" : JSON.stringify(line.length > 80 ? `${line.slice(0, 80)}…` : line));
  for (let i = 0; i < Math.max(actual.length, expected.length); i++)
    if (actual[i] !== expected[i])
      assert.fail(`${what}: line ${i + 1} of ${expected.length} is ${shown(actual[i])}, not ${shown(expected[i])}`);
}

test("the copy is the kept session's newest lines, however its batches fall, and the prompt", async (t) => {
  // Each step: output written (and `answer` typed at the prompt before it),
  // then a wait (or Ctrl+C, and the word that the run ended, if `stop`), and
  // `batches` of the copy's idle callbacks run (all if absent).
  const cases = [
    { what: "a prompt", steps: [{ output: prompt }] },
    { what: "a pass of many batches", steps: [{ output: passOf(100, 300) + prompt }] },
    { what: "passes, each copied before the next", steps: [
      { output: passOf(20, 100) + prompt }, { answer: "20\n", output: passOf(20, 3000) + prompt },
      { answer: "20\n", output: passOf(20, 3000) + prompt }] },
    { what: "more lines than the copy holds, at once", steps: [{ output: passOf(5, 6000) + prompt }] },
    { what: "more characters than the copy holds, at once", steps: [{ output: passOf(100, 3000) + prompt }] },
    { what: "more characters than the copy holds, pass by pass", steps: [
      { output: passOf(100, 1500) + prompt }, { answer: "100\n", output: passOf(100, 1500) + prompt }] },
    { what: "a pass before the last is copied", steps: [
      { output: passOf(50, 4000) + prompt, batches: 3 }, { answer: "50\n", output: passOf(50, 4000) + prompt, batches: 0 },
      { answer: "50\n", output: passOf(50, 10) + prompt }] },
    { what: "lines the kept session dropped before they were copied", limit: 200000, steps: [
      { output: passOf(100, 200) + prompt, batches: 1 }, { answer: "100\n", output: passOf(100, 300) + prompt }] },
    { what: "lines the kept session dropped after they were copied", limit: 200000, steps: [
      { output: passOf(100, 150) + prompt }, { answer: "100\n", output: passOf(100, 100) + prompt }] },
    { what: "a run stopped by Ctrl+C within a pass, then the next", steps: [
      { output: passOf(100, 300).slice(0, 50000), stop: true }, { output: prompt }] },
  ];
  for (const c of cases)
    await t.test(c.what, () => {
      const { idle, clock, box, mirror } = pageOf();
      const transcript = makeTranscript({ limit: c.limit });
      const reader = makeReader(box, { replaceChildren() {} }, mirror, transcript);
      const written = (text) => {
        reader.answered(text);
        transcript.write(text);
      };
      for (const [i, step] of c.steps.entries()) {
        if (step.answer)
          written(step.answer);
        const bytes = utf8(step.output);
        reader.output(bytes);
        transcript.writeBytes(bytes);
        if (step.stop) {
          written("^C\n");
          reader.ended();
          written("［終了しました。Enter でもう一度］\n");
        } else {
          reader.waits();
        }
        clock.now += 1000;
        for (let n = 0; idle.length && n < (step.batches ?? Infinity); n++) {
          idle.shift()();
          // The prompt follows the lines before it: it is not shown while more are to come.
          if (idle.length)
            assert.notEqual(mirror.kids.at(-1)?.textContent, promptShown, `step ${i + 1}, batch ${n + 1}: the prompt shown`);
        }
        if (step.batches !== undefined && i < c.steps.length - 1)
          continue;
        const copy = mirror.kids.map((element) => element.textContent);
        const taken = transcript.linesFrom(0, copyHolds);
        const cut = taken.first > 0 || transcript.dropped > 0;
        const expected = linesForCopy(taken.lines).slice(-copyHolds.lines).concat(step.stop ? [] : [promptShown]);
        assert.equal(cutWord(copy[0] ?? ""), cut, `after step ${i + 1}: a word that older lines are left out`);
        const lines = copy.slice(cut ? 1 : 0);
        // The newest lines, as many as the copy holds of them (lines taken
        // before the kept session dropped them stay in the copy).
        assertSameLines(lines.slice(-expected.length), expected, `after step ${i + 1}: its newest lines`);
        assert.ok(lines.length <= copyHolds.lines + 1, `after step ${i + 1}: ${lines.length} elements`);
        const characters = lines.reduce((sum, line) => sum + line.length, 0);
        assert.ok(characters <= copyHolds.characters + promptShown.length, `after step ${i + 1}: ${characters} characters`);
      }
      assert.equal(idle.length, 0, "batches left");
    });
});
