// ---- What a screen reader is told, and the copy it can read at will ----
// The terminal's own live region would read out up to twenty whole lines of
// rows, assertively, interrupting; it is silenced. Instead, when the program
// waits for input, what it said since is told once, politely (the split:
// reader_split.mjs). The whole output stays readable in a copy beside the
// terminal, hidden from sight, where each pass's 「試行前：」 and each 「n回目:」
// is a heading. The copy's lines are the kept session's (transcript.mjs),
// taken when the program waits: nothing of a pass is held twice meanwhile.
import { makeReaderSplit, linesForCopy, startHeading, trialHeading } from "./reader_split.mjs";
import { makeBacklog, outputLimit } from "./idle.mjs";

//   transcript: the kept session, whose lines the copy shows
//   busy(): whether output is still on its way to the terminal
//   soon: when the split is done (idle.mjs); without it, as the output comes
export function makeReader(box, announcer, mirror, transcript, busy = () => false, soon = null) {
  const liveRegion = box.querySelector(".live-region");
  if (liveRegion) {
    liveRegion.setAttribute("aria-live", "off");
    liveRegion.setAttribute("aria-hidden", "true");
    new MutationObserver(() => { if (liveRegion.firstChild) liveRegion.textContent = ""; })
      .observe(liveRegion, { childList: true, characterData: true, subtree: true });
  }
  const split = makeReaderSplit();

  // The terminal's rows for a screen reader: those below the last line that
  // holds anything are empty, and are hidden from it. Looked at once after
  // each of xterm.js's renders of them.
  const rows = box.querySelector(".xterm-accessibility-tree");
  let looking = false;
  function hideEmptyRowsAtEnd() {
    looking = false;
    const all = rows.children;
    let end = all.length;
    while (end > 0 && !all[end - 1].textContent.trim())
      end--;
    for (let i = 0; i < all.length; i++) {
      if (i >= end)
        all[i].setAttribute("aria-hidden", "true");
      else if (all[i].hasAttribute("aria-hidden"))
        all[i].removeAttribute("aria-hidden");
    }
  }
  if (rows) {
    new MutationObserver(() => {
      if (!looking) {
        looking = true;
        queueMicrotask(hideEmptyRowsAtEnd);
      }
    }).observe(rows, { childList: true, characterData: true, subtree: true });
    hideEmptyRowsAtEnd();
  }

  // The copy: the newest lines, as many as the terminal's scrollback holds:
  // 10,000, and no more characters than 10,000 rows of 100 columns. Each
  // character laid out costs the page some 17 bytes in Chromium (its shaped
  // glyph among them), and 10,000 lines of 100 cards are 2.5 million.
  // `copied` is the number, in the kept session, of the first line not yet
  // taken; `held`, the characters of the copy's lines.
  const kept = { lines: 10000, characters: 10000 * 100 };
  let copied = 0;
  let held = 0;

  // Laying out its text is the costliest thing the page does (500 lines of a
  // 100-card pass take longer to lay out than xterm.js takes to parse them:
  // WebKit stood still for a fifth of a second for each such batch), so the
  // copy takes new lines only when the program waits (nobody reads a pass
  // as it flies by), and only once no output has come for a moment and what
  // came is split and kept: some 20,000 characters at a time, when the page
  // is idle. The output, the prompt and the keys never wait behind it, and
  // a pass typed at once after another is not slowed by the copy of the one
  // before.
  const batch = { characters: 20000, count: 500 }; // at most 500 lines: short ones too cost each an element
  const settle = 500; // ms without output before the copy takes more lines
  const whenIdle = window.requestIdleCallback ? (then) => requestIdleCallback(then)
    : (then) => setTimeout(() => requestAnimationFrame(then));
  let lastOutput = 0;
  let taking = false;     // the program waited: the lines since are to be taken
  let addingFrame = 0;
  let tentative = null;   // the line not yet ended (a prompt), shown for now
  let cut = null;         // the word that older lines were dropped
  function cutNote() {
    const note = document.createElement("p");
    note.textContent = `（これより前の出力は、この写しには残っていません。最新の ${kept.lines} 行、` +
      `約 ${kept.characters / 1e4} 万文字までです）`;
    return note;
  }
  function flush() {
    taking = true;
    addingFrame ||= whenIdle(addBatch);
  }
  function addBatch() {
    if (busy() || performance.now() - lastOutput < settle) {
      addingFrame = setTimeout(() => { addingFrame = whenIdle(addBatch); }, settle);
      return;
    }
    // Both backlogs first, each in its own idle slices: the split's, so that
    // its line not yet ended follows these lines; the kept session's, so that
    // taking lines does not keep all that waits (up to `outputLimit`) in one
    // task.
    if (backlog.waiting || transcript.waiting) {
      addingFrame = whenIdle(addBatch);
      return;
    }
    addingFrame = 0;
    let lines = [];
    let gone = false;     // lines were never taken: what the copy holds is older still
    if (taking) {
      const taken = transcript.linesFrom(copied, kept, batch);
      gone = taken.first > copied;
      if (gone)
        held = 0;
      copied = taken.first + taken.lines.length;
      taking = copied < taken.next;
      lines = linesForCopy(taken.lines);
    }
    tentative?.remove();
    tentative = null;
    const added = document.createDocumentFragment();
    for (const text of lines) {
      const heading = text === startHeading ? "h2" : trialHeading.test(text) ? "h3" : "p";
      const element = document.createElement(heading);
      element.textContent = text;
      added.append(element);
      held += text.length;
    }
    if (!taking && split.partial.trim()) {
      tentative = document.createElement("p");
      tentative.textContent = split.partial;
      added.append(tentative);
    }
    if (gone)
      mirror.replaceChildren(cut ??= cutNote());
    mirror.append(added);
    // The oldest lines go (the newest stays, however long), and the copy
    // says so where it begins.
    const count = mirror.childElementCount - (tentative ? 1 : 0) - (cut ? 1 : 0);
    let excess = 0;
    while (excess < count - 1 && (count - excess > kept.lines || held > kept.characters))
      held -= mirror.children[excess++ + (cut ? 1 : 0)].textContent.length;
    if (excess > 0) {
      const range = document.createRange();
      range.setStartAfter(cut ?? mirror.firstElementChild);
      range.setEndAfter(mirror.children[excess - (cut ? 0 : 1)]);
      range.deleteContents();
      if (!cut) {
        mirror.firstElementChild.remove();
        cut = cutNote();
        mirror.prepend(cut);
      }
    }
    if (taking)
      addingFrame = whenIdle(addBatch);
  }

  // What the terminal was given, split when the page is idle, in order: a
  // wait is told once what came before it is split, after the output is on
  // the screen.
  function waited(over) {
    const told = over ? split.ended() : split.waits();
    flush();
    if (!told)
      return;
    const message = document.createElement("p");
    message.textContent = told;
    announcer.replaceChildren(message);
  }
  const backlog = makeBacklog(([what, data]) => {
    if (what === "output")
      split.output(data);
    else if (what === "answered")
      split.answered(data);
    else
      waited(what === "ended");
  }, { soon, limit: outputLimit, sizeOf: ([, data]) => data.length });

  return {
    // The program's output, as the UTF-8 bytes the terminal was given; they
    // must not change.
    output(bytes) {
      lastOutput = performance.now();
      backlog.addOutput(bytes, (piece) => ["output", piece]);
    },
    // A line handed over, as the terminal echoed it after the prompt.
    answered(text) { backlog.add(["answered", text]); },
    // The program waits for input: it is told what was said since.
    waits() { backlog.add(["waits", ""]); },
    // The run is over: the same.
    ended() { backlog.add(["ended", ""]); },
  };
}
