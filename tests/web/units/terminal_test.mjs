// Ctrl+C's drop of what xterm.js holds unparsed (dropUnparsed), and the
// per-character event left unheard (silenceCharacterEvents), against the
// page's own xterm.js (xterm.mjs): a write handed over from the callback of
// the one before, as the page hands the program's output, and a key's task
// between xterm.js's write tasks.
import { test } from "node:test";
import assert from "node:assert/strict";
import { Session } from "node:inspector";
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

// What parsing `bytes` allocates, garbage included, as V8's sampling heap
// profiler counts it: the page's writes, each from the callback of the one
// before.
async function allocatedWhileParsing(term, bytes) {
  const session = new Session();
  session.connect();
  const post = (method, params) => new Promise((done, failed) =>
    session.post(method, params, (error, result) => (error ? failed(error) : done(result))));
  await post("HeapProfiler.enable");
  await post("HeapProfiler.startSampling", { samplingInterval: 1024,
    includeObjectsCollectedByMajorGC: true, includeObjectsCollectedByMinorGC: true });
  await new Promise((done) => {
    const writeFrom = (at) => (at < bytes.length ? term.write(bytes.subarray(at, at + 128 * 1024), () => writeFrom(at + 128 * 1024)) : done());
    writeFrom(0);
  });
  const { profile } = await post("HeapProfiler.stopSampling");
  session.disconnect();
  const sum = (node) => node.selfSize + node.children.reduce((total, child) => total + sum(child), 0);
  return sum(profile.head);
}

// The event, silenced, must cost nothing: raised for each character with no
// one listening, it still made garbage of some 30 bytes a character.
test("a silenced terminal in screen-reader mode allocates no more while it parses than one without the mode", async () => {
  let pass = "";
  for (let trial = 1; pass.length < 1 << 20; trial++)
    pass += `${trial}\u56de\u76ee:\n` + Array.from({ length: 100 }, (_, card) => String((card * 37 + trial) % 100 + 1).padStart(5)).join("") + "\n";
  const bytesOfPass = bytes(pass);
  const allocated = async (options) => {
    const term = new Terminal({ cols: 128, rows: 30, scrollback: 1000, convertEol: true, ...options });
    const silenced = options.screenReaderMode && silenceCharacterEvents(term);
    await allocatedWhileParsing(term, bytesOfPass); // the scrollback full, the code warm
    return { silenced, bytes: await allocatedWhileParsing(term, bytesOfPass) };
  };
  const without = await allocated({ screenReaderMode: false });
  const silenced = await allocated({ screenReaderMode: true });
  assert.equal(silenced.silenced, true);
  const ratio = silenced.bytes / without.bytes;
  assert.ok(ratio <= 1.5, `parsing ${bytesOfPass.length} bytes allocated ${silenced.bytes} bytes silenced, ` +
    `${without.bytes} without screen-reader mode: ${ratio.toFixed(2)} times as much`);
});
