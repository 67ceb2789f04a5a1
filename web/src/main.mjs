// ---- The page ----
// Puts the parts together once WebAssembly is known to be here. The build
// joins these modules into the page's one script, after the card width it
// reads from the program (kCardWidth, console/rows.h).
import { openTerminal } from "./terminal.mjs";
import { makeLineEditor } from "./line_editor.mjs";
import { makeIdle } from "./idle.mjs";
import { makeReader } from "./reader.mjs";
import { makeTranscript } from "./transcript.mjs";
import { makeClipboard, handleKeys } from "./keys.mjs";
import { makeSession } from "./session.mjs";
import { makeBridge } from "./bridge.mjs";

// The page's own messages, read out by a screen reader as they come.
function say(text) {
  document.getElementById("status").textContent = text;
}

function start() {
  const box = document.getElementById("terminal");
  const { term, fitSoon, outputComing, setResizeAround } = openTerminal(box, kCardWidth);
  // The script runs and the terminal is there: the word for a page whose
  // script cannot run goes, and the buttons, which work from now on, come,
  // with the screen reader's copy and the terminal's help.
  document.getElementById("cannot-start").remove();
  for (const id of ["bar", "output-copy", "terminal-help"])
    document.getElementById(id).hidden = false;
  window.term = term; // for whoever inspects the page (its tests among them)
  const editor = makeLineEditor(term);
  // The line being typed is taken off before the terminal gets shorter or a new width.
  setResizeAround((resize) => editor.resizeAround(resize, () => bridge.hold()));
  // The screen reader's split and the kept session wait until the output is out.
  const soon = makeIdle(() => bridge.busy);
  // Characters: some 4,000 trials of 100 cards, twice the terminal's
  // scrollback at 100 columns. WebKit's clipboard takes すべてコピー's text
  // in one task, some 25 ms a million characters: twice as much held the
  // page still 110 ms or more. Some 33 million characters grew the page by
  // 25 to 115 MB more in a long pass than 4 × 2²⁰ did.
  const keptLimit = 2 * 1024 * 1024;
  const transcript = makeTranscript({
    limit: keptLimit,
    soon,
    dropping: () => say(`記録が上限（約 ${Math.round(keptLimit / 1e4).toLocaleString("ja-JP")} 万文字）に達したため、古い行から消しています。` +
      "すべてコピーと保存には新しい方の行が入ります。"),
  });
  const reader = makeReader(box, document.getElementById("announcer"), document.getElementById("output-copy"),
    transcript, () => bridge.busy, soon);
  const copy = makeClipboard();
  const session = makeSession({ term, fitSoon, outputComing, editor, reader, transcript, say, copy });
  const keys = handleKeys({ term, box, editor, type: session.type, ended: () => session.ended,
    takesKeys: () => session.takesKeys, copy, say, fitSoon });
  const bridge = makeBridge({
    show: (line, bytes, taken) => {
      outputComing(true);
      session.show(line, bytes, taken);
    },
    unshow: session.unshow,
    waits: () => {
      outputComing(false);
      reader.waits();
    },
    ended: session.showEnded,
    failed: session.failed,
  });
  session.connect(bridge, keys);
  bridge.start();
}

if (typeof WebAssembly !== "object") {
  document.getElementById("cannot-start").remove();
  document.getElementById("terminal").hidden = true;
  say("このブラウザーでは WebAssembly が使えないため、downunder を動かせません。" +
    "WebAssembly に対応したブラウザー（Chrome、Edge、Firefox、Safari の最近の版）で開いてください。");
} else {
  start();
}
