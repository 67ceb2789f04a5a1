// ---- Work that waits until the output is on the screen ----
// What follows the output without being seen at once (the kept session, the
// screen reader's split) is done while the page is idle, a few milliseconds
// at a time: done as each write came, it made a warm 1 MB pass take about
// twice as long as xterm.js alone in Chromium's traces, the terminal's own
// write tasks longer by the page's scripts and the garbage they made.
//
// makeBacklog needs no browser; makeIdle does (requestIdleCallback, or
// timers where an engine has none).

// The program's output is handed to a backlog in pieces of 16 KiB, each a
// fraction of a millisecond to keep or split, and at most 2 MB of it waits:
// a long pass leaves the page no idle moment, and all that waits is held
// (8 MB held 6 MB more in Chromium as on a phone). 2 MB still lets a 1 MB
// pass wait whole.
const outputPiece = 16 * 1024;
export const outputLimit = 2 * 1024 * 1024;

// A queue of items handled in order by `handle`, later: `soon(job)` is asked
// to call job(until) until it returns false, each call handling items until
// the time `until` (performance.now()); `settle` handles all that wait now,
// for whoever reads what they make. Past `limit` (in `sizeOf` units) the
// oldest are handled at once, so that a pass with no idle moment holds no
// more than that. Without `soon`, each item is handled as it comes.
export function makeBacklog(handle, { soon = null, limit = Infinity, sizeOf = () => 1 } = {}) {
  let items = [];
  let next = 0;            // the first item not yet handled
  let size = 0;            // of the items waiting
  let asked = false;       // a job is with `soon`
  function handleNext() {
    const item = items[next];
    items[next++] = undefined;
    size -= sizeOf(item);
    if (next === items.length) {
      items = [];
      next = 0;
    }
    handle(item);
  }
  // At least one item a call (a read may have handled them all meanwhile).
  function job(until) {
    while (next < items.length) {
      handleNext();
      if (performance.now() >= until)
        break;
    }
    asked = next < items.length;
    return asked;
  }
  function add(item) {
    if (!soon) {
      handle(item);
      return;
    }
    items.push(item);
    size += sizeOf(item);
    while (size > limit)
      handleNext();
    if (!asked && next < items.length) {
      asked = true;
      soon(job);
    }
  }
  return {
    add,
    // The program's output, in pieces of `outputPiece` bytes, each made an
    // item by `itemOf`; the bytes must not change until they are handled.
    addOutput(bytes, itemOf = (piece) => piece) {
      for (let at = 0; at < bytes.length; at += outputPiece)
        add(itemOf(bytes.subarray(at, at + outputPiece)));
    },
    settle() {
      while (next < items.length)
        handleNext();
    },
    // The same a slice of `slice` ms a task, for whoever can wait: at the
    // limit, all at once would hold the page still for up to a tenth of a
    // second.
    async settled(slice = 8) {
      while (next < items.length) {
        job(performance.now() + slice);
        if (next < items.length)
          await new Promise((go) => setTimeout(go));
      }
    },
    get waiting() { return items.length - next; },
    // Their size, in `sizeOf` units.
    get size() { return size; },
  };
}

// The `soon` of a backlog in the page: its jobs run when the browser says it
// is idle, in slices of `slice` ms at most, and not while output is on its
// way (busy()). An engine without requestIdleCallback (WebKitGTK) looks
// again every `pause` ms and runs a slice once nothing is on its way.
export function makeIdle(busy = () => false, { slice = 4, pause = 50 } = {}) {
  const jobs = [];
  let timer = null;
  const idle = typeof requestIdleCallback === "function";
  function schedule(delay) {
    if (timer === null)
      timer = idle && !delay ? requestIdleCallback(run) : setTimeout(run, delay ?? pause);
  }
  function run(deadline) {
    timer = null;
    if (busy()) {
      schedule(pause);
      return;
    }
    const until = performance.now() + Math.min(slice, deadline ? deadline.timeRemaining() : slice);
    while (jobs.length && jobs[0](until) === false) {
      jobs.shift();
      if (performance.now() >= until)
        break;
    }
    if (jobs.length)
      schedule(idle ? undefined : 0);
  }
  return (job) => {
    jobs.push(job);
    schedule();
  };
}
