// Ctrl+C's drop of what xterm.js holds unparsed (dropUnparsed), and the
// per-character event left unheard (silenceCharacterEvents), against the
// page's own xterm.js (xterm.mjs): a write handed over from the callback of
// the one before, as the page hands the program's output, and a key's task
// between xterm.js's write tasks.
import { test } from "node:test";
import assert from "node:assert/strict";
import { dropUnparsed, silenceCharacterEvents } from "../../../web/src/terminal.mjs";
import { loadXterm } from "./xterm.mjs";

const { Terminal, clock } = loadXterm();
const bytes = (text) => new TextEncoder().encode(text);
// Once all written so far is parsed: xterm.js calls write callbacks in order.
const settle = (term) => new Promise((done) => term.write("", done));
const rows = (term) => Array.from({ length: term.buffer.active.length },
  (_, y) => term.buffer.active.getLine(y).translateToString(true)).join("\n").trimEnd();

// "first" parsed; the piece "second" handed over from its callback, after
// which xterm.js ends its task (its 12 ms are up); `behind` written after
// the piece; then, in a task of its own, the drop and ^C.
async function ctrlCDuring(behind) {
  const term = new Terminal({ cols: 20, rows: 5, convertEol: true });
  const piece = bytes("second\nthird");
  const called = [];
  const dropped = await new Promise((done) => {
    term.write(bytes("first\n"), () => {
      called.push("first");
      term.write(piece, () => called.push("second"));
      for (const [data, callback] of behind)
        term.write(data, callback && (() => called.push(data)));
      clock.now += 20;
      setTimeout(() => {
        const result = dropUnparsed(term, (data) => data === piece);
        term.write("^C\n");
        done(result);
      });
    });
  });
  await settle(term);
  return { dropped, screen: rows(term), called };
}

test("Ctrl+C drops the output xterm.js holds unparsed, and only when nothing else waits behind it", async () => {
  const cases = [
    { name: "the piece alone", behind: [], dropped: true, screen: "first\n^C", called: ["first"] },
    { name: "an empty write after it", behind: [[""]], dropped: true, screen: "first\n^C", called: ["first"] },
    { name: "the page's own text after it", behind: [["!"]], dropped: false, screen: "first\nsecond\nthird!^C",
      called: ["first", "second"] },
    { name: "an empty write with a callback after it", behind: [["", true]], dropped: true,
      screen: "first\n^C", called: ["first", ""] },
  ];
  for (const { name, behind, dropped, screen, called } of cases) {
    const got = await ctrlCDuring(behind);
    assert.deepEqual(got, { dropped, screen, called }, name);
  }
});

test("a terminal that goes on after the drop parses what comes next at once after a key", async () => {
  const term = new Terminal({ cols: 20, rows: 5, convertEol: true });
  await new Promise((done) => term.write("prompt ", done));
  term.write(bytes("lost"));
  assert.equal(dropUnparsed(term, () => true), true);
  term._core._writeBuffer.handleUserInput(); // as a key does
  let parsed = false;
  term.write("^C\n", () => { parsed = true; });
  assert.equal(parsed, true, "^C was not parsed in the key's own task");
  term.write("more\n");
  await settle(term);
  assert.equal(rows(term), "prompt ^C\nmore");
});

test("with nothing unparsed nothing changes; another xterm.js is left alone", () => {
  const term = new Terminal({ cols: 20, rows: 5 });
  assert.equal(dropUnparsed(term, () => true), true, "nothing held");
  const unlike = [
    {},
    { _core: {} },
    { _core: { _writeBuffer: { _writeBuffer: ["x"], _callbacks: [], _bufferOffset: 0, _pendingData: 1 } } },
    { _core: { _writeBuffer: { _writeBuffer: ["x"], _callbacks: [undefined], _pendingData: 1 } } },
    { _core: { _writeBuffer: { _writeBuffer: ["x"], _callbacks: [undefined], _bufferOffset: 0 } } },
    { _core: { _writeBuffer: { queue: ["x"] } } },
  ];
  for (const other of unlike) {
    const before = JSON.stringify(other);
    assert.equal(dropUnparsed(other, () => true), false, before);
    assert.equal(JSON.stringify(other), before, "changed");
  }
});

// The page's xterm.js must still have the event, or the page would pay for
// it again without a word: a pinned version that moved it fails here.
test("the per-character event of screen-reader mode goes unheard; another xterm.js is left alone", async () => {
  const term = new Terminal({ cols: 20, rows: 5, screenReaderMode: true });
  const heard = [];
  const listen = () => term._core._inputHandler._onA11yChar.event((character) => heard.push(character));
  listen();
  term.write("ab");
  await settle(term);
  assert.deepEqual(heard, ["a", "b"], "the event as this xterm.js raises it");
  heard.length = 0;
  assert.equal(silenceCharacterEvents(term), true);
  term.write("cd");
  await settle(term);
  assert.deepEqual(heard, [], "heard after it was silenced");
  assert.equal(rows(term), "abcd");
  for (const other of [{}, { _core: {} }, { _core: { _inputHandler: { _onA11yChar: {} } } }])
    assert.equal(silenceCharacterEvents(other), false, JSON.stringify(other));
});

// What `work` allocates, garbage included, as V8's sampling heap profiler
// counts it, and the three functions that allocated most.
async function sampledAllocation(work) {
  const { Session } = await import("node:inspector");
  const session = new Session();
  session.connect();
  try {
    const post = (method, params) => new Promise((done, failed) =>
      session.post(method, params, (error, result) => (error ? failed(error) : done(result))));
    await post("HeapProfiler.enable");
    await post("HeapProfiler.startSampling", { samplingInterval: 1024,
      includeObjectsCollectedByMajorGC: true, includeObjectsCollectedByMinorGC: true });
    await work();
    const { profile } = await post("HeapProfiler.stopSampling");
    const byFunction = new Map();
    const walk = (node) => {
      const name = `${node.callFrame.functionName || "(anonymous)"}:${node.callFrame.lineNumber + 1}`;
      byFunction.set(name, (byFunction.get(name) ?? 0) + node.selfSize);
      node.children.forEach(walk);
    };
    walk(profile.head);
    const bytes = [...byFunction.values()].reduce((total, size) => total + size, 0);
    const most = [...byFunction].sort((one, other) => other[1] - one[1]).slice(0, 3)
      .map(([name, size]) => `${name} ${size} bytes`).join(", ");
    return { bytes, most };
  } finally {
    session.disconnect();
  }
}

// The page's writes of `bytes`, each from the callback of the one before.
const parse = (term, bytes) => new Promise((done) => {
  const writeFrom = (at) => (at < bytes.length ? term.write(bytes.subarray(at, at + 128 * 1024), () => writeFrom(at + 128 * 1024)) : done());
  writeFrom(0);
});

// About 1 MB of a pass as the program prints it: ASCII cards under a heading.
function aPass() {
  let pass = "";
  for (let trial = 1; pass.length < 1 << 20; trial++)
    pass += `${trial}\u56de\u76ee:\n` + Array.from({ length: 100 }, (_, card) => String((card * 37 + trial) % 100 + 1).padStart(5)).join("") + "\n";
  return bytes(pass);
}
const passOptions = { cols: 128, rows: 30, scrollback: 1000, convertEol: true };

// Raising the event made garbage even with no one listening (a new list of
// listeners for each character), so silenced it is not raised at all.
test("a silenced terminal does not raise the per-character event while it parses", async () => {
  const term = new Terminal({ ...passOptions, screenReaderMode: true });
  const event = term._core._inputHandler._onA11yChar;
  const emitter = Object.getPrototypeOf(event);
  const fire = emitter.fire;
  let raised = 0;
  emitter.fire = function (...args) {
    if (this === event)
      raised++;
    return fire.apply(this, args);
  };
  try {
    term.write("ab");
    await settle(term);
    assert.equal(raised, 2, "the event as this xterm.js raises it");
    raised = 0;
    assert.equal(silenceCharacterEvents(term), true);
    await parse(term, aPass());
  } finally {
    emitter.fire = fire;
  }
  assert.equal(raised, 0, "raised while a silenced terminal parsed a pass");
});

// The same in what parsing allocates, where node's profiler counts garbage
// (node 20 does; 18 counts only what is still alive, and would see nothing).
test("a silenced terminal in screen-reader mode allocates no more while it parses than one without the mode", async (t) => {
  const ring = [];
  const probe = await sampledAllocation(() => {
    for (let i = 0; i < 32768; i++)
      ring[i % 4] = new Array(256).fill(i); // 64 MB of garbage, collected as it goes
  });
  if (probe.bytes < 32 << 20) {
    t.skip(`this node's sampling heap profiler counts only what is still alive (${probe.bytes} of some 67,000,000 bytes of garbage)`);
    return;
  }
  const pass = aPass();
  const allocated = async (options) => {
    const term = new Terminal({ ...passOptions, ...options });
    if (options.screenReaderMode)
      assert.equal(silenceCharacterEvents(term), true);
    await parse(term, pass); // the scrollback full, the code warm
    return sampledAllocation(() => parse(term, pass));
  };
  const without = await allocated({ screenReaderMode: false });
  const silenced = await allocated({ screenReaderMode: true });
  const ratio = silenced.bytes / without.bytes;
  assert.ok(ratio <= 1.5, `parsing ${pass.length} bytes allocated ${silenced.bytes} bytes silenced (most in ${silenced.most}), ` +
    `${without.bytes} without screen-reader mode (most in ${without.most}): ${ratio.toFixed(2)} times as much`);
});
