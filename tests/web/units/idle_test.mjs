// Work kept for later under node: a backlog handles its items in order,
// whether its job runs in slices, is overtaken by a read, or is pushed on by
// its limit; its job is asked for once while items wait.
import { test } from "node:test";
import assert from "node:assert/strict";
import { makeBacklog } from "../../../web/src/idle.mjs";

// A `soon` that keeps the jobs it is given, for the test to run.
function manualSoon() {
  const jobs = [];
  const soon = (job) => jobs.push(job);
  soon.jobs = jobs;
  // Runs the first job once, with no time to spare: it handles one item.
  soon.step = () => {
    if (jobs.length && !jobs[0](-Infinity))
      jobs.shift();
  };
  return soon;
}

test("items are handled in order, however the work is cut", async (t) => {
  const cases = [
    { what: "without soon, as they come", soon: false, steps: [] },
    { what: "a slice at a time, between adds", steps: [1, 0, 2, 1, 0, 5] },
    { what: "all at once, when idle", steps: [0, 0, 0, 0, 0, 99] },
    { what: "overtaken by a read", steps: [1, 0, 0], settle: true },
    { what: "pushed on by the limit", limit: 2, steps: [0, 0, 0, 0, 0, 0] },
  ];
  for (const c of cases)
    await t.test(c.what, () => {
      const handled = [];
      const soon = c.soon === false ? null : manualSoon();
      const backlog = makeBacklog((item) => handled.push(item), { soon, limit: c.limit });
      const items = ["a", "b", "c", "d", "e", "f"];
      items.forEach((item, i) => {
        backlog.add(item);
        for (let s = 0; s < (c.steps[i] ?? 0); s++)
          soon.step();
        if (c.limit)
          assert.ok(backlog.waiting <= c.limit, `${backlog.waiting} waiting past a limit of ${c.limit}`);
      });
      if (c.settle)
        backlog.settle();
      while (soon?.jobs.length)
        soon.step();
      assert.deepEqual(handled, items);
      assert.equal(backlog.waiting, 0);
    });
});

test("one job is asked for while items wait, and another once it has handled them all", () => {
  const soon = manualSoon();
  const backlog = makeBacklog(() => {}, { soon });
  for (let i = 0; i < 5; i++)
    backlog.add(i);
  assert.equal(soon.jobs.length, 1, "one job for five items");
  while (soon.jobs.length)
    soon.step();
  backlog.add(5);
  assert.equal(soon.jobs.length, 1, "a new job after the first handled all");
  backlog.settle();
  backlog.add(6);
  assert.equal(soon.jobs.length, 1, "the job asked for still comes after a read handled all");
  soon.step();
  assert.equal(backlog.waiting, 0);
  assert.equal(soon.jobs.length, 0);
});

test("settled handles all that waits, what comes meanwhile too, letting others run between slices", async () => {
  const handled = [];
  const soon = manualSoon();
  const backlog = makeBacklog((item) => {
    handled.push(item);
    const end = performance.now() + 1;
    while (performance.now() < end); // a millisecond an item
  }, { soon });
  for (let i = 0; i < 30; i++)
    backlog.add(i);
  let between = 0;
  const others = setInterval(() => {
    between++;
    if (between === 1)
      backlog.add(30); // written while it settles
  });
  await backlog.settled(5);
  clearInterval(others);
  assert.deepEqual(handled, Array.from({ length: 31 }, (_, i) => i));
  assert.ok(between >= 2, `others ran ${between} times while 31 ms of work was done in slices of 5`);
  assert.equal(backlog.waiting, 0);
  assert.equal(backlog.size, 0);
});

test("output is added in pieces of 16 KiB, in order, each made an item", () => {
  const handled = [];
  const backlog = makeBacklog((item) => handled.push(item));
  const bytes = Uint8Array.from({ length: 40000 }, (_, i) => i % 251);
  backlog.addOutput(bytes, (piece) => ["output", piece]);
  assert.deepEqual(handled.map(([what, piece]) => [what, piece.length]), [["output", 16384], ["output", 16384], ["output", 7232]]);
  assert.deepEqual(Buffer.concat(handled.map(([, piece]) => piece)), Buffer.from(bytes));
});
