// The whole-card columns under node, with the card width the program writes
// (console/rows.h), read as the page's build reads it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { wholeCardColumns } from "../../../web/src/columns.mjs";

const rows = readFileSync(new URL("../../../console/rows.h", import.meta.url), "utf8");
const found = /\n[^\n/]*constexpr std::size_t kCardWidth = (\d+);/.exec(rows);

test("the card width is in console/rows.h where the build reads it", () => {
  assert.ok(found, 'console/rows.h has no "constexpr std::size_t kCardWidth = N;"');
});

test("the columns: whole cards, as many as fit", () => {
  const width = Number(found[1]);
  for (let cols = width; cols <= 400; cols++) {
    const whole = wholeCardColumns(cols, width);
    assert.equal(whole % width, 0, `${cols} columns gave ${whole}, not whole cards`);
    assert.ok(whole <= cols && cols - whole < width, `${cols} columns gave ${whole}`);
  }
});

test("fewer columns than a card are left as they are", () => {
  for (const [cols, width, whole] of [[1, 5, 1], [4, 5, 4], [5, 5, 5], [9, 5, 5], [80, 5, 80], [81, 5, 80], [7, 3, 6]])
    assert.equal(wholeCardColumns(cols, width), whole, `${cols} columns, cards of ${width}`);
});
