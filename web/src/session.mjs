// ---- A session that goes on ----
// What is typed goes through the line editor to the program; Ctrl+C ends a
// run where it stands, Ctrl+D on an empty line ends its input. When a run
// ends, one line says so, and Enter or a button starts a fresh one below
// everything shown so far. The whole session is kept (transcript.mjs) for
// すべてコピー and the save. Once something has been typed, closing or
// reloading the page asks first.
import { keysOf, wholeCharacters } from "./line_editor.mjs";
import { describeFailure } from "./bridge.mjs";
import { dropUnparsed } from "./terminal.mjs";

export function makeSession({ term, fitSoon, outputComing, editor, reader, transcript, say, copy }) {
  let bridge = null;
  let touchRow = null;
  let ended = false;
  let cannotStart = false;  // the program failed before it ran: a new run would too
  let touched = false;

  // The screen reader's split and the kept session take what the terminal
  // shows in the order it shows it, once it has parsed it: a piece of
  // output handed over can still be dropped (Ctrl+C), and what the page
  // writes after it waits with it. `unparsed` holds the pieces handed over
  // and not yet parsed, each followed by what is kept after it.
  const unparsed = [];
  function keep(then) {
    if (unparsed.length)
      unparsed.push(then);
    else
      then();
  }

  // Text the page itself writes on the terminal: the editor, the copy for
  // screen readers and the transcript follow it as they follow the program's.
  function note(text) {
    term.write(text);
    editor.shown(text);
    keepWritten(text);
  }
  function keepWritten(text) {
    keep(() => {
      reader.answered(text);
      transcript.write(text);
    });
  }
  // The line just taken from the editor, which has drawn it already: the
  // screen's form of it (a Tab as blanks, Ctrl+Z as ^Z) is what is kept.
  const echoed = (end = "") => keepWritten(editor.echo + end);

  // Resolves once the terminal has drawn everything written so far.
  const drawn = () => new Promise((done) => term.write("", done));

  // The program's output (`line`, its last line as text); the line being
  // typed moves below it. The editor follows it at once: what it draws goes
  // to the terminal behind it.
  function show(line, bytes, taken) {
    editor.hide();
    const piece = { bytes, before: editor.logicalLine };
    unparsed.push(piece);
    term.write(bytes, () => {
      unparsed.shift(); // this piece: the terminal parses in order
      reader.output(bytes);
      transcript.writeBytes(bytes);
      while (unparsed.length && typeof unparsed[0] === "function")
        unparsed.shift()();
      taken();
    });
    editor.shown(line);
    editor.show();
  }
  // Ctrl+C: the pieces the terminal has not parsed go, if nothing else waits
  // behind them there; the editor's line is then what the terminal shows.
  function unshow() {
    const pieces = unparsed.filter((entry) => typeof entry !== "function");
    if (!pieces.length)
      return true;
    if (!dropUnparsed(term, (data) => pieces.some((piece) => piece.bytes === data)))
      return false;
    editor.logicalLine = pieces[0].before;
    const after = unparsed.filter((entry) => typeof entry === "function");
    unparsed.length = 0;
    after.forEach((then) => then());
    return true;
  }

  // The program has ended: no keys, what it said since it last waited told to
  // a screen reader, and, unless it could not start, a word on how to start
  // again.
  function showEnded() {
    if (ended)
      return;
    ended = true;
    outputComing(false); // the cursor blinks where Enter starts again
    touchRow.hide();
    if (!editor.empty) {
      editor.take({ remember: false });
      echoed();
    }
    keep(() => reader.ended());
    if (cannotStart)
      term.write("\x1b[?25l");
    else
      sessionEnded();
  }

  // Typed keys, input-method text, pastes and the touch keys alike, one after
  // another; a paste's line ends come as CR. The line editor keeps the line
  // until Enter hands it over.
  function edit(data) {
    for (const key of keysOf(data)) {
      // Once the input has ended the run reads nothing more, but it may
      // still be writing: Ctrl+C stops it, as in a console.
      if (bridge.closed && key !== "\x03")
        continue;
      if (key === "\r" || key === "\n") {
        const text = editor.take({ end: "\n" });
        echoed("\n");
        // Ctrl+Z then Enter, as in a Windows console: what was typed before
        // the ^Z is read, then the input ends.
        const end = text.indexOf("\x1a");
        if (end < 0) {
          bridge.handOver(text + "\n");
        } else {
          if (end > 0)
            bridge.handOver(text.slice(0, end));
          bridge.endInput();
          return;
        }
      } else if (key === "\x03") {
        // What the terminal has not shown yet goes first; ^C is then parsed
        // at once, in the key's own task (in the next one behind a resize's
        // empty writes).
        bridge.interrupt();
        editor.take({ remember: false, end: "^C\n" });
        echoed("^C\n");
        showEnded();
        return;
      } else if (key === "\x04") { // Ctrl+D: hands the line over as it is
        if (!editor.empty) {
          const text = editor.take();
          echoed();
          bridge.handOver(text);
        } else {
          bridge.endInput();
          return;
        }
      } else {
        const overwriting = editor.overwrite;
        editor.key(key);
        if (editor.overwrite !== overwriting) { // Insert: the cursor says which, as a console's does
          term.options.cursorStyle = editor.overwrite ? "underline" : "block";
          say(editor.overwrite ? "上書きモードです。Insert キーで挿入モードに戻ります。" : "挿入モードです。");
        }
      }
    }
  }
  const whole = wholeCharacters();
  function type(sent) {
    const data = whole(sent);
    if (!data)
      return;
    touched = true;
    if (ended) { // Enter starts again; there is no program to take anything else
      if (/[\r\n]/.test(data))
        restart();
      return;
    }
    edit(data);
  }

  // The program could not start, or stopped: said where the user looks. A
  // module that never started would fail the same way again: no new run is
  // offered then. A run that aborted may be followed by a fresh one.
  function failed(reason, started) {
    const { what, detail } = describeFailure(reason);
    if (!started)
      cannotStart = true;
    showEnded();
    term.write("\x1b[1;31m");
    note(`${editor.drawn ? "\n" : ""}${what}`);
    term.write("\x1b[0m");
    note(`\n${detail ? `${detail}\n` : ""}`);
    say(what + (detail ? `（${detail}）` : "") +
      (cannotStart ? "" : "Enter キーか「もう一度始める」で、新しく始めます。"));
  }

  const restartButton = document.getElementById("restart");
  let endSaid = null; // the word that the run ended, once written
  function sessionEnded() {
    endSaid = drawn().then(() => {
      const atLineStart = term.buffer.active.cursorX === 0;
      note(`${atLineStart ? "" : "\n"}［終了しました。Enter でもう一度］\n`);
      term.write("\x1b[?25l");
    });
    restartButton.hidden = false;
    say("終了しました。Enter で再開します。"); // one line on a phone
    fitSoon();
  }
  // A fresh run starts with nothing typed (the editor's history stays), after
  // the word that the last one ended: Enter may come before it is written.
  let restarting = false;
  async function restart() {
    if (!ended || cannotStart || restarting)
      return;
    restarting = true;
    await endSaid;
    restarting = false;
    editor.take({ remember: false });
    ended = false;
    term.write("\x1b[?25h");
    restartButton.hidden = true;
    say("");
    touchRow.show();
    bridge.start();
    term.focus();
  }
  window.addEventListener("beforeunload", (event) => {
    if (touched) {
      event.preventDefault();
      event.returnValue = ""; // older engines ask only when this is set
    }
  });

  // The session as text, the line being typed included as it is shown.
  const sessionText = () => transcript.text(editor.shownText);
  // The same as UTF-8, from the transcript's own blocks (nothing is encoded
  // again), once all that was written is kept; with how many of the oldest
  // lines the limit had dropped by then, which is what the word when done
  // says is left out (more may go while the copy or the save is made).
  async function sessionParts() {
    await transcript.settled();
    return { parts: transcript.bytes(editor.shownText), dropped: transcript.dropped };
  }
  // Resolves in a task of its own, the page free to run before it.
  const nextTask = () => new Promise((next) => setTimeout(next));
  // Those parts a megabyte or so at a time, with the page free to run
  // between them: a Blob of some 34 MB of session made at once held Chromium
  // still for most of a second.
  async function* megabytes(parts) {
    const some = 1024 * 1024; // bytes a task
    let group = [];
    let bytes = 0;
    for (const part of parts) {
      group.push(part);
      bytes += part.length;
      if (bytes >= some) {
        yield group;
        group = [];
        bytes = 0;
        await nextTask();
      }
    }
    if (group.length)
      yield group;
  }
  async function blobSoon(parts) {
    const blobs = [];
    for await (const group of megabytes(parts))
      blobs.push(new Blob(group));
    return new Blob(blobs, { type: "text/plain;charset=utf-8" });
  }
  // Said when the session's copy or save is done, where a screen reader
  // hears it, with what they left out.
  function sayDone(done, dropped) {
    say(dropped ? `${done}。ただし、記録の上限を超えた古い ${dropped} 行は入っていません。` : `${done}。`);
  }

  // A long session is copied through the asynchronous clipboard, handed a
  // promise of its text decoded a megabyte a task; a short one, or where
  // that is missing, at once, as a selection is. A Blob handed over instead
  // was read and decoded by Chromium in one task (0.4 s for some 34 MB), on
  // top of what it does with the text itself.
  const copiedAtOnce = 1024 * 1024; // characters
  async function textSoon(parts) {
    const decoder = new TextDecoder("utf-8", { ignoreBOM: true });
    let text = "";
    for await (const group of megabytes(parts)) {
      for (const part of group)
        text += decoder.decode(part, { stream: true });
    }
    text += decoder.decode();
    // The text joined piece by piece is made one piece (a search through it
    // makes each engine do so) in a task of its own, and handed over in
    // another: WebKit's clipboard took a text of pieces, joining it in its
    // own task, 1.7 times as long (189 against 113 ms at 4 × 2²⁰ characters).
    await nextTask();
    text.indexOf("\0");
    await nextTask();
    return text;
  }
  // Resolves to whether the session was copied, once that is known.
  function copySession() {
    const selected = term.hasSelection();
    if (selected || transcript.size < copiedAtOnce || !navigator.clipboard?.write ||
        typeof ClipboardItem !== "function") {
      copy(selected ? term.getSelection() : sessionText());
      sayDone("コピーしました", selected ? 0 : transcript.dropped); // a selection lacks nothing
      return Promise.resolve(true);
    }
    // Refused, it is not copied at once instead: handing the system some
    // 34 MB in one copy event held Chromium still for seconds.
    say("コピーしています…");
    const taken = sessionParts();
    const write = async (data) => navigator.clipboard.write([new ClipboardItem({ "text/plain": taken.then(data) })]);
    // Chromium before 133 takes a Blob only, slower to hand over but copied.
    const asBlob = async ({ parts }) => new Blob([await blobSoon(parts)], { type: "text/plain" });
    return write(({ parts }) => textSoon(parts)).catch(() => write(asBlob)).then(
      async () => {
        sayDone("コピーしました", (await taken).dropped);
        return true;
      },
      () => {
        say("セッションが長いため、ブラウザーがコピーを受け付けませんでした。「保存 (.txt)」で保存できます。");
        return false;
      });
  }

  // The session's text as a file, downloaded from a Blob (which the page's
  // policy allows, as it fetches nothing): UTF-8, as the program wrote it.
  async function saveSession() {
    const now = new Date();
    const two = (n) => String(n).padStart(2, "0");
    const link = document.createElement("a");
    const { parts, dropped } = await sessionParts();
    link.href = URL.createObjectURL(await blobSoon(parts));
    link.download = `downunder-${now.getFullYear()}${two(now.getMonth() + 1)}${two(now.getDate())}-` +
      `${two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}.txt`;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    sayDone("保存しました", dropped);
  }

  document.getElementById("session").addEventListener("click", (event) => {
    const button = event.target.closest("button");
    if (button?.id === "restart") {
      restart();
    } else if (button?.id === "copy-all") {
      // The button says it was copied only once it was.
      copySession().then((copied) => {
        if (!copied)
          return;
        button.textContent = "コピーしました";
        setTimeout(() => { button.textContent = "すべてコピー"; }, 1500);
      });
    } else if (button?.id === "save-all") {
      saveSession();
    }
    term.focus();
  });
  // Ctrl+S saves the session rather than the page, which holds nothing of it.
  document.addEventListener("keydown", (event) => {
    if (event.ctrlKey && !event.shiftKey && !event.altKey && !event.metaKey && event.key.toLowerCase() === "s") {
      event.preventDefault();
      event.stopPropagation();
      saveSession();
    }
  }, true);

  return {
    // The program's side and the touch row, once they are made.
    connect(program, keys) {
      bridge = program;
      touchRow = keys;
    },
    show,
    unshow,
    showEnded,
    failed,
    type,
    get ended() { return ended; },
    // Whether keys still reach the run: not once its input has ended.
    get takesKeys() { return !ended && !bridge.closed; },
  };
}
