// ---- The whole session, kept ----
// Everything the terminal was given to show, kept as it was written: the
// program's output, the lines typed as they were echoed, and the page's own
// words. It is never read back from the screen, so a reflow (a rotation, a
// zoom, a font coming in) can neither repeat, drop nor gap a line, and it
// goes beyond the terminal's scrollback. Each line is kept without the
// blanks at its end, as a terminal's copy has it. Past the limit the oldest
// lines go, and `dropping` is called the first time.
//
// It needs no browser.
export function makeTranscript({ limit = 32 * 1024 * 1024, dropping = () => {} } = {}) {
  let kept = [];
  let from = 0;          // kept[from] is the oldest line still kept
  let chars = 0;         // of the lines kept, each with its line feed
  let dropped = 0;
  let partial = "";      // the line not yet ended

  function keep(line) {
    kept.push(line);
    chars += line.length + 1;
    if (chars <= limit)
      return;
    const first = !dropped;
    while (chars > limit && from < kept.length) {
      chars -= kept[from].length + 1;
      kept[from++] = undefined;
      dropped++;
    }
    // The array is shortened now and then, not at every line.
    if (from > 100000 && from * 2 > kept.length) {
      kept = kept.slice(from);
      from = 0;
    }
    if (first)
      dropping();
  }

  return {
    // Text as it was written to the terminal, any part of a line at a time.
    write(text) {
      const lines = (partial + text).split("\n");
      partial = lines.pop();
      for (const line of lines)
        keep(line.trimEnd());
    },
    // The session as lines: those kept, then the line not yet ended with
    // `typing` (what is being typed on it) after it; no empty lines at the end.
    lines(typing = "") {
      const lines = kept.slice(from);
      lines.push((partial + typing).trimEnd());
      while (lines.length && lines[lines.length - 1].trim() === "")
        lines.pop();
      return lines;
    },
    // The same as text, each line ended.
    text(typing = "") { return this.lines(typing).join("\n") + "\n"; },
    // About how many characters that text holds.
    get size() { return chars + partial.length; },
    // How many of the oldest lines were dropped.
    get dropped() { return dropped; },
  };
}
