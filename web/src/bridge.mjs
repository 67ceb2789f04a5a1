// ---- The bridge to the program ----
// What passes between the page and the program (console/web.cpp): the lines
// typed, handed over as UTF-8 when it reads; its output, put on the terminal
// without waiting; and how a run ends or fails. Each run of the program is a
// fresh instance of it; one that is over (a run before a restart, a run
// stopped by Ctrl+C) is answered by nothing.
//
//   show(line, bytes, taken): a piece of what the program wrote, as bytes, for
//         the terminal, which calls taken once it has parsed it; and its last
//         line as text, from its last line feed on if it has one (all the
//         line editor needs: making text of a whole pass cost WebKit dearly)
//   unshow(): drops the pieces the terminal has not parsed yet, if it can
//         (their taken is then never called); true if it holds none now
//   waits: the program waits for input, all it wrote shown
//   ended: the run is over; failed(reason, started): it could not start or stopped
export function makeBridge({ show, unshow = () => false, waits, ended, failed }) {
  const encoder = new TextEncoder();
  let decoder = new TextDecoder("utf-8", { ignoreBOM: true }); // each run's own: a stopped run may leave half a character
  const typed = [];         // lines handed over and not yet read, as UTF-8
  let waiting = null;       // wakes the program's read
  let inputEnded = false;   // Ctrl+D on an empty line: reads take what is left, then nothing
  let interrupted = false;  // Ctrl+C: the program is ended where it stands
  let runs = 0;
  let startedRun = 0;       // the last run that got as far as its first read or write
  let failedRun = 0;

  function wake() {
    if (waiting) {
      const woken = waiting;
      waiting = null;
      woken();
    }
  }

  // Where a run that is over waits for good: a promise of its own, so that
  // nothing keeps that run's memory once it is let go.
  const never = () => new Promise(() => {});

  // The program's output, as a terminal's output queue. The terminal is
  // handed it a write at a time, the next from the write callback of the one
  // before (xterm.js calls it while it goes on parsing, so it never runs
  // dry). Smaller pieces cost more than they save: in Chromium's traces of a
  // warm pass, taken in turn, xterm.js's tasks took twice the processor time
  // with 32 KiB pieces and drew two to four times the frames. The rest waits
  // here, and the program waits while more than one of its own buffers
  // (128 KiB) does. Ctrl+C drops what is still here, and the write the
  // terminal holds unparsed too, as a terminal's driver drops its output
  // queue on an interrupt, so that ^C is not written behind 128 KiB that
  // take xterm.js tens of milliseconds; where the terminal cannot drop it,
  // ^C waits behind that one write. What was shown was shown whole.
  const piece = 128 * 1024; // the program's own buffer
  const queueLimit = 128 * 1024;
  const queue = [];         // the program's writes, what is left of each
  let queued = 0;           // their bytes
  let ahead = 0;            // bytes the terminal has and has not parsed yet
  let writing = null;       // wakes the program's write
  let onShown = [];         // called once the terminal has parsed all of it
  const whenShown = (then) => (queued || ahead ? onShown.push(then) : then());
  function lastLine(bytes) {
    const end = bytes.lastIndexOf(0x0a);
    if (end < 0)
      return decoder.decode(bytes, { stream: true });
    decoder = new TextDecoder("utf-8", { ignoreBOM: true }); // what came before the line feed is not needed
    return "\n" + decoder.decode(bytes.subarray(end + 1), { stream: true });
  }
  let held = 0;             // resizes waiting: nothing more goes to the terminal
  function handOut() {
    while (queue.length && !ahead && !held) {
      const bytes = queue[0].subarray(0, piece);
      if (bytes.length === queue[0].length)
        queue.shift();
      else
        queue[0] = queue[0].subarray(bytes.length);
      queued -= bytes.length;
      ahead += bytes.length;
      show(lastLine(bytes), bytes, () => {
        ahead -= bytes.length;
        handOut();
      });
    }
    if (writing && queued <= queueLimit) {
      const woken = writing;
      writing = null;
      woken();
    }
    if (!queued && !ahead && onShown.length) {
      const then = onShown;
      onShown = [];
      then.forEach((call) => call());
    }
  }
  function showOutput(bytes) {
    queue.push(bytes);
    queued += bytes.length;
    handOut();
    return queued <= queueLimit ? Promise.resolve() : new Promise((woken) => { writing = woken; });
  }
  function dropOutput() {
    queue.length = 0;
    queued = 0;
    if (ahead && unshow())
      ahead = 0;
    writing = null; // the run is over: its write waits for good
    handOut();
  }

  function fail(reason) {
    if (failedRun === runs)
      return;
    failedRun = runs;
    const started = startedRun === runs;
    whenShown(() => failed(reason, started)); // after what the run wrote
  }

  const moduleOf = () => {
    const run = ++runs;
    const over = () => run !== runs || interrupted;
    const handlers = {
      // The program's read: at most `room` bytes of what was typed; none once the
      // input has ended. After Ctrl+C it waits here for good.
      takeTyped: async (room) => {
        startedRun = run;
        if (!over() && !typed.length && !inputEnded) {
          await new Promise(whenShown); // what it said since is all out first
          if (!over() && !typed.length && !inputEnded)
            waits();
        }
        while (!over() && !typed.length && !inputEnded)
          await new Promise((woken) => { waiting = woken; });
        if (over())
          return never();
        if (!typed.length) { // the program ends now: once its last output is out, that is said
          whenShown(() => setTimeout(() => handlers.onExit()));
          return new Uint8Array(0);
        }
        const next = typed[0];
        if (next.length > room) {
          typed[0] = next.subarray(room);
          return next.subarray(0, room);
        }
        typed.shift();
        return next;
      },
      // The program's write. After Ctrl+C it waits here for good.
      showOutput: (bytes) => {
        startedRun = run;
        return over() ? never() : showOutput(bytes);
      },
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
      // However this emscripten reports the end, if it does.
      onExit: () => {
        if (run === runs)
          whenShown(ended);
      },
      onAbort: (what) => {
        if (run === runs)
          fail(what);
      },
    };
    window.program = handlers; // the run going on, for whoever inspects the page
    return handlers;
  };

  const wasmFailure = (reason) => reason instanceof WebAssembly.CompileError ||
    reason instanceof WebAssembly.LinkError || reason instanceof WebAssembly.RuntimeError;
  window.addEventListener("unhandledrejection", (event) => {
    if (wasmFailure(event.reason))
      fail(event.reason);
  });
  window.addEventListener("error", (event) => {
    if (wasmFailure(event.error))
      fail(event.error);
  });

  // The program itself, held inert in the page until WebAssembly was known
  // to be here: a function that starts a fresh run of it each time it is called.
  const program = document.getElementById("program").content.querySelector("script");
  const script = document.createElement("script");
  script.textContent = program.textContent;
  document.body.append(script);

  return {
    // A fresh run, with nothing typed; a run before it is never woken again.
    start() {
      typed.length = 0;
      dropOutput();
      decoder = new TextDecoder("utf-8", { ignoreBOM: true });
      waiting = null;
      inputEnded = false;
      interrupted = false;
      createDownunder(moduleOf());
    },
    // A line typed, with its line feed (or without, by Ctrl+D).
    handOver(text) {
      typed.push(encoder.encode(text));
      wake();
    },
    // Ctrl+D on an empty line.
    endInput() {
      inputEnded = true;
      wake();
    },
    // Ctrl+C: the run ends where it stands, and what it wrote that is not
    // yet on the terminal is dropped.
    interrupt() {
      interrupted = true;
      dropOutput();
    },
    // No more keys for this run.
    get closed() { return interrupted || inputEnded; },
    // The program waits for a line.
    get waiting() { return waiting !== null; },
    // Nothing more of the output to the terminal until the call returned
    // is called (a resize waits until the terminal has parsed all it has).
    hold() {
      held++;
      let released = false;
      return () => {
        if (released)
          return;
        released = true;
        held--;
        handOut();
      };
    },
    // Output is still on its way to the terminal.
    get busy() { return queued > 0 || ahead > 0; },
  };
}

// ---- When the program cannot start, or stops ----
// A module the engine refuses (a stricter policy, an old engine), one that
// cannot be set up, or a run that aborts: said in Japanese, naming what
// failed; the details follow as the engine gave them.
export function describeFailure(reason) {
  const detail = String(reason?.message ?? reason ?? "").replace(/^Aborted\((.*)\)\.?$/s, "$1").trim();
  const name = reason?.name ?? (/^(\w+Error)\b/.exec(detail)?.[1] ?? "");
  let what;
  if (name === "CompileError" || /CompileError|compile/i.test(detail))
    what = "プログラム（WebAssembly）をコンパイルできなかったため、downunder を起動できません。";
  else if (name === "LinkError" || /LinkError|instantiat/i.test(detail))
    what = "プログラム（WebAssembly）を準備（インスタンス化）できなかったため、downunder を起動できません。";
  else
    what = "プログラム（WebAssembly）が実行中に異常終了しました。";
  if (/Content.Security|unsafe-eval|refused/i.test(detail))
    what += "このページのセキュリティポリシーが WebAssembly を許していません。";
  return { what, detail };
}
