// ---- The terminal and its fit ----
// The console the program runs in: xterm.js as large as the page leaves it,
// its columns whole cards (columns.mjs). Needs the browser: xterm.js, its fit
// add-on and the page's layout.
import { wholeCardColumns } from "./columns.mjs";

export function openTerminal(box, cardWidth) {
  Terminal.strings.promptLabel = "downunder への入力";
  Terminal.strings.tooMuchOutput = "出力が多いため読み上げを省きました。行を移動して読んでください。";
  const term = new Terminal({
    convertEol: true, // the program writes LF, as to any terminal
    cursorBlink: true,
    scrollback: 10000,
    fontSize: 15,
    screenReaderMode: true, // the rows and the prompts are text a screen reader reads
    // Latin first for the grid, then a Japanese font of each platform.
    fontFamily: '"Cascadia Mono", Consolas, "BIZ UDGothic", "MS Gothic", Menlo, Monaco, ' +
      '"Hiragino Sans", "Hiragino Kaku Gothic ProN", "Osaka-Mono", "Noto Sans Mono CJK JP", ' +
      '"Noto Sans CJK JP", "DejaVu Sans Mono", monospace',
  });
  const fit = new FitAddon.FitAddon();
  const fitted = fit.proposeDimensions.bind(fit);
  fit.proposeDimensions = () => {
    const size = fitted();
    if (size)
      size.cols = wholeCardColumns(size.cols, cardWidth);
    return size;
  };
  term.loadAddon(fit);
  term.open(box);
  silenceCharacterEvents(term);
  // A phone's Enter key hands a line over: labelled so ("send"), not as a new line.
  box.querySelector(".xterm-helper-textarea").setAttribute("enterkeyhint", "send");

  // Columns and lines follow the page: the window, a rotation, a phone's
  // keyboard taking the lower half. Lines wider than that wrap.
  let fitting = 0;
  // A terminal made shorter drops the rows below the cursor and pushes the
  // top ones into the scrollback, out of any cursor's reach; at a new width
  // it leaves the cursor's own rows as they were, and a key drawn for the
  // new width before they are drawn again lands on the old ones; any resize
  // puts a cursor waiting to wrap back on its row's last cell. So
  // `resizeAround` (the line editor's) first takes off what is drawn there,
  // and must then call `resize`. Fits wait until it does, and it fits to the
  // page as it is then.
  let resizeAround = (resize) => resize();
  let resizeWaits = false;
  const resize = () => {
    resizeWaits = false;
    fit.fit();
    term.scrollToBottom();
  };
  function fitPage() {
    if (window.visualViewport) { // what a keyboard leaves; a pinch-zoom does not shrink the page
      const height = visualViewport.height * visualViewport.scale;
      document.body.style.setProperty("--page-height", `${Math.floor(height)}px`);
      // A keyboard up: the session's buttons make room for the terminal's rows.
      document.body.classList.toggle("keyboard-up", innerHeight - height > 120);
    }
    if (resizeWaits)
      return;
    const size = fit.proposeDimensions();
    if (size && (size.rows !== term.rows || size.cols !== term.cols)) {
      resizeWaits = true;
      resizeAround(resize);
    } else {
      resize();
    }
  }
  function fitSoon() {
    cancelAnimationFrame(fitting);
    fitting = requestAnimationFrame(fitPage);
  }
  // While output comes the cursor moves with it and does not blink: each row
  // xterm.js draws with a blinking cursor starts its animation again, which
  // in Chromium's traces of a warm 1 MB pass cost a tenth of the page's time
  // in frames, style and layout. It blinks again where the program waits.
  function outputComing(coming) {
    if (term.options.cursorBlink === coming)
      term.options.cursorBlink = !coming;
  }

  fitPage();
  new ResizeObserver(fitSoon).observe(box);
  window.addEventListener("resize", fitSoon);
  window.visualViewport?.addEventListener("resize", fitSoon);
  term.focus();
  return { term, fitSoon, outputComing, setResizeAround: (hook) => { resizeAround = hook; } };
}

// The terminal's live region is silenced (reader.mjs tells a screen reader
// itself), yet xterm.js would hand it each character printed as an event:
// some 170 of the 200 MB a warm 1 MB pass allocated in Chromium, and its
// most costly garbage to collect. Raising the event allocates even with no
// one listening (a new list of listeners each time), so it is not raised at
// all, to anyone listening later either: a long pass went a third faster in
// Firefox. (xterm.js still makes the character's string, new for one beyond
// Latin-1; a pass is mostly ASCII.) These are xterm.js's private parts
// (5.5.0's InputHandler._onA11yChar): one without them is left as it is.
// True when they were found.
export function silenceCharacterEvents(term) {
  const characters = term._core?._inputHandler?._onA11yChar;
  if (typeof characters?.clearListeners !== "function" || typeof characters.fire !== "function")
    return false;
  characters.clearListeners();
  characters.fire = () => {};
  return true;
}

// ---- Ctrl+C drops what the terminal has not yet shown ----
// As a terminal's driver drops its output queue on an interrupt: the writes
// xterm.js holds and has not parsed are dropped, when every one of them is
// `ours` (the program's output) or empty. xterm.js parses its writes in
// tasks of its own, whole, so a key's event, a task between two of them,
// finds none half parsed. xterm.js has no call for this: its write buffer
// (5.5.0's WriteBuffer: _writeBuffer and _callbacks, parsed up to
// _bufferOffset, _pendingData still to come) is emptied as xterm.js itself
// empties it once all is parsed. Where that buffer is not as expected (another
// xterm.js), or other writes wait in it, nothing is dropped: the output is
// shown, then what follows it. True when the terminal holds nothing unparsed
// after it; the dropped writes' callbacks are never called.
export function dropUnparsed(term, ours) {
  const writes = term._core?._writeBuffer;
  const data = writes?._writeBuffer;
  const callbacks = writes?._callbacks;
  const parsed = writes?._bufferOffset;
  if (!Array.isArray(data) || !Array.isArray(callbacks) || data.length !== callbacks.length ||
      !Number.isInteger(parsed) || parsed < 0 || typeof writes._pendingData !== "number" || writes._isSyncWriting)
    return false;
  // Empty writes that wait for a callback (a resize waiting until all is
  // parsed) stay, in order, with nothing before them.
  const kept = [];
  for (let i = parsed; i < data.length; i++) {
    if (ours(data[i]))
      continue;
    if (data[i].length)
      return false;
    if (callbacks[i])
      kept.push(callbacks[i]);
  }
  data.length = 0;
  callbacks.length = 0;
  for (const callback of kept) {
    data.push("");
    callbacks.push(callback);
  }
  writes._bufferOffset = 0;
  writes._pendingData = 0;
  return true;
}
