// ---- The line editor: a console's own, in front of the program ----
// The line being typed lives here until Enter hands it over: ←/→, Home/End
// (and Ctrl+A/Ctrl+E), Ctrl+←/→ by word, Backspace and Delete by whole
// characters as the screen shows them (graphemes), Ctrl+U and Ctrl+K, and
// ↑/↓ through the lines typed in this session; and a Windows console's own:
// Esc clears the line, F3 brings back the rest of the last one, Insert
// toggles overwriting, and Ctrl+Z is kept as ^Z (the session ends the input
// there). The program gets the line as typed, Tab included. Every position on the screen is worked out from the
// text of the logical line (what the program wrote on it before the prompt,
// then the line) laid out in the terminal's columns, so the editor never
// waits for the terminal to draw before it moves the cursor.
//
// It needs no browser: `term` is anything with `cols` and `write(text)` (and,
// for redrawAll, xterm.js's `buffer.active`), so node tests it with a fake.
export function makeLineEditor(term) {
  const segmenter = typeof Intl === "object" && Intl.Segmenter ? new Intl.Segmenter(undefined, { granularity: "grapheme" }) : null;
  // Without Intl.Segmenter: a character and the marks, selectors and joined
  // characters that go with it.
  const fallback = /\t|[^\p{M}\u200d][\p{M}\ufe00-\ufe0f\u{1f3fb}-\u{1f3ff}]*(?:\u200d[^\p{M}][\p{M}\ufe00-\ufe0f]*)*|[\s\S]/gu;
  const graphemes = (text) => segmenter ? Array.from(segmenter.segment(text), (s) => s.segment) : text.match(fallback) ?? [];
  // The cells a character takes, as the terminal itself counts them (its
  // Unicode table); the fallback knows the wide East Asian ranges and the
  // marks that take none.
  const service = term._core?.unicodeService;
  const cellsOf = service ? (c) => service.wcwidth(c) : (c) =>
    /[\p{Mn}\p{Me}\u200b-\u200f\ufe00-\ufe0f]/u.test(String.fromCodePoint(c)) ? 0 :
    (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf) || (c >= 0xac00 && c <= 0xd7a3) ||
    (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) || (c >= 0xff00 && c <= 0xff60) ||
    (c >= 0xffe0 && c <= 0xffe6) || (c >= 0x20000 && c <= 0x3fffd) ? 2 : 1;

  // A character as the terminal places it: pieces that each start a cell
  // (what takes no cell joins the piece before); Tab as blanks to the next
  // stop, counted from the row's start.
  function piecesOf(unit, column, cols) {
    if (unit === "\x1a")
      return [{ text: "^", cells: 1 }, { text: "Z", cells: 1 }];
    if (unit === "\t")
      return Array(8 - ((column >= cols ? 0 : column) % 8)).fill({ text: " ", cells: 1 });
    const pieces = [];
    for (const character of unit) {
      const cells = cellsOf(character.codePointAt(0));
      if (cells === 0 && pieces.length)
        pieces[pieces.length - 1] = { text: pieces[pieces.length - 1].text + character, cells: pieces[pieces.length - 1].cells };
      else
        pieces.push({ text: character, cells });
    }
    return pieces;
  }

  // Where each unit starts, row and column from the logical line's start,
  // and where the last one ends (a column of `cols`: the row is full and the
  // terminal waits to wrap); a wide character that does not fit goes to the
  // next row, as the terminal does it.
  function layOut(units, cols) {
    let row = 0;
    let column = 0;
    const at = [];
    const shown = [];
    for (const unit of units) {
      let start = null;
      let text = "";
      for (const piece of piecesOf(unit, column, cols)) {
        if (piece.cells > 0 && column + piece.cells > cols) {
          row++;
          column = 0;
        }
        start ??= { row, column };
        column += piece.cells;
        text += piece.text;
      }
      at.push(start ?? { row, column });
      shown.push(text);
    }
    at.push({ row, column });
    return { at, shown };
  }

  let before = "";             // what the logical line holds before the line typed, as shown
  let beforeUnitsKept = [];    // `before` in characters, once asked for
  const beforeUnits = () => (beforeUnitsKept ??= graphemes(before));
  let line = [];               // the line typed: its characters (graphemes)
  let cursor = 0;              // in `line`
  const history = [];
  let recalled = 0;            // which line of `history` is shown; history.length: none
  let draft = [];              // the line typed before ↑ was pressed
  let hidden = false;          // taken off the screen while the program writes
  let echo = "";               // the line last taken, as the screen shows it (Tab as blanks)
  let overwrite = false;       // Insert: what is typed replaces what is under the cursor

  const units = () => beforeUnits().concat(line);
  // Nothing to draw is not written: an empty write still takes xterm.js's
  // turn to parse at once after a key, which the ^C of a Ctrl+C wants.
  const draw = (text) => text && term.write(text);
  const move = (from, to) => (to.row < from.row ? `\x1b[${from.row - to.row}A` : "") +
    (to.row > from.row ? `\x1b[${to.row - from.row}B` : "") + `\x1b[${to.column + 1}G`;

  // Puts the cursor before unit `index` of a drawn layout whose cursor is at
  // `from`. The end of a full row cannot be reached by a cursor movement: the
  // last character is written again, which leaves the cursor there.
  function place(layout, from, index, cols) {
    const to = layout.at[index];
    if (index === layout.shown.length && to.column >= cols && index > 0)
      return move(from, layout.at[index - 1]) + layout.shown[index - 1];
    return from === to ? "" : move(from, to);
  }

  // Draws `after` (units, cursor at unit `cursorAfter`) where `old` was
  // drawn (cursor at unit `cursorBefore`), from the first unit that differs:
  // from the one before it, which puts the cursor where the terminal would
  // have it after that unit. What the old drawing took beyond is erased,
  // the rows below with the display, the row itself with ECH, which keeps it
  // marked as the line's wrapped part.
  function redraw(old, cursorBefore, after, cursorAfter) {
    const cols = term.cols;
    let first = 0;
    while (first < old.length && first < after.length && old[first] === after[first])
      first++;
    if (first === old.length && first === after.length)
      return cursorBefore === cursorAfter ? "" : place(layOut(after, cols), layOut(old, cols).at[cursorBefore], cursorAfter, cols);
    const from = Math.max(first - 1, 0);
    const was = layOut(old, cols);
    const now = layOut(after, cols);
    const start = was.at[from];
    let out = move(was.at[cursorBefore], start) + `\x1b[${cols - start.column}X`;
    if (was.at[old.length].row > start.row)
      out += `\x1b[B\x1b[G\x1b[J\x1b[A\x1b[${start.column + 1}G`;
    out += now.shown.slice(from).join("");
    return out + place(now, now.at[after.length], cursorAfter, cols);
  }

  // Changes the line (and where its cursor is) on the screen too.
  function change(newLine, newCursor) {
    const old = units();
    const cursorBefore = beforeUnits().length + cursor;
    line = newLine;
    cursor = newCursor;
    if (!hidden)
      draw(redraw(old, cursorBefore, units(), beforeUnits().length + cursor));
  }

  function insert(text) {
    const rest = overwrite ? line.slice(cursor + graphemes(text).length) : line.slice(cursor);
    const left = line.slice(0, cursor).join("") + text;
    const all = graphemes(left + rest.join(""));
    // Where the typed text ends, or the end of the character it joined.
    let at = 0;
    for (let length = 0; at < all.length && length < left.length; at++)
      length += all[at].length;
    change(all, at);
  }

  const isSpace = (unit) => /^\s$/u.test(unit);
  function wordLeft() {
    let at = cursor;
    while (at > 0 && isSpace(line[at - 1])) at--;
    while (at > 0 && !isSpace(line[at - 1])) at--;
    return at;
  }
  function wordRight() {
    let at = cursor;
    while (at < line.length && isSpace(line[at])) at++;
    while (at < line.length && !isSpace(line[at])) at++;
    return at;
  }

  function recall(index) {
    if (index < 0 || index > history.length)
      return;
    if (recalled === history.length)
      draft = line;
    recalled = index;
    const text = index === history.length ? draft : graphemes(history[index]);
    change(text, text.length);
  }

  // Takes the line off for good: the cursor goes to its end, and the text
  // typed becomes part of what the logical line holds; `end` (a line feed,
  // ^C) is written after it in the same write. At the end of a full row the
  // cursor waits to wrap, and a resize between two writes (the page fits
  // itself when a run ends) would move it back onto the row's last cell.
  function take({ remember = true, end = "" } = {}) {
    const text = line.join("");
    echo = text;
    let out = "";
    if (!hidden) {
      const layout = layOut(units(), term.cols);
      out = place(layout, layout.at[beforeUnits().length + cursor], layout.shown.length, term.cols);
      echo = layout.shown.slice(beforeUnits().length).join("");
      shown(echo);
    }
    draw(out + end);
    shown(end);
    line = [];
    cursor = 0;
    draft = [];
    if (remember && text && history[history.length - 1] !== text)
      history.push(text);
    recalled = history.length;
    return text;
  }

  // Text the terminal shows on the logical line from now on (the program's,
  // or a line handed over): the line typed follows it.
  function shown(text) {
    const end = text.lastIndexOf("\n");
    before = end < 0 ? before + text : text.slice(end + 1);
    beforeUnitsKept = null;
  }

  return {
    get empty() { return line.length === 0; },
    // What the logical line holds before the line typed, as shown; set back
    // when output that was to come before it is dropped unshown (Ctrl+C).
    get logicalLine() { return before; },
    set logicalLine(text) {
      before = text;
      beforeUnitsKept = null;
    },
    get text() { return line.join(""); },
    // The line as the screen shows it (a Tab as blanks), as take() keeps it.
    get shownText() { return layOut(units(), term.cols).shown.slice(beforeUnits().length).join(""); },
    shown,
    // A key or a run of typed text; false when it is no key of the editor's.
    key(key) {
      switch (key.replace(/^\x1bO/, "\x1b[")) {
        case "\x7f": case "\b": if (cursor > 0) change(line.slice(0, cursor - 1).concat(line.slice(cursor)), cursor - 1); return true;
        case "\x1b[3~": if (cursor < line.length) change(line.slice(0, cursor).concat(line.slice(cursor + 1)), cursor); return true;
        case "\x1b[D": change(line, Math.max(cursor - 1, 0)); return true;
        case "\x1b[C": change(line, Math.min(cursor + 1, line.length)); return true;
        case "\x1b[1;5D": change(line, wordLeft()); return true;
        case "\x1b[1;5C": change(line, wordRight()); return true;
        case "\x1b[H": case "\x1b[1~": case "\x1b[7~": case "\x01": change(line, 0); return true;
        case "\x1b[F": case "\x1b[4~": case "\x1b[8~": case "\x05": change(line, line.length); return true;
        case "\x15": change(line.slice(cursor), 0); return true;
        case "\x0b": change(line.slice(0, cursor), cursor); return true;
        case "\x1b[A": recall(recalled - 1); return true;
        case "\x1b[B": recall(recalled + 1); return true;
        case "\x1b": recalled = history.length; draft = []; change([], 0); return true;
        case "\x1b[R": { // F3: the last line from where the cursor is
          const last = graphemes(history[history.length - 1] ?? "");
          if (last.length > cursor)
            change(line.slice(0, cursor).concat(last.slice(cursor)), last.length);
          return true;
        }
        case "\x1b[2~": overwrite = !overwrite; return true;
      }
      if (key === "\t" || key === "\x1a" || !/^[\x00-\x1f\x7f]/.test(key)) {
        insert(key);
        return true;
      }
      return false;
    },
    take,
    get echo() { return echo; },
    // The lines typed in this session, oldest first; one of them put back on the line.
    get history() { return history.slice(); },
    recall,
    get overwrite() { return overwrite; },
    // Off the screen while the program writes, and back after what it wrote.
    hide() {
      if (hidden || !line.length)
        return;
      draw(redraw(units(), beforeUnits().length + cursor, beforeUnits(), beforeUnits().length));
      hidden = true;
    },
    show() {
      if (!hidden)
        return;
      hidden = false;
      draw(redraw(beforeUnits(), beforeUnits().length, units(), beforeUnits().length + cursor));
    },
    // After a resize the terminal leaves the cursor's own line as it was
    // (a shell redraws it): the logical line is drawn again from its first
    // row, at the new width.
    redrawAll() {
      const buffer = term.buffer.active;
      let row = buffer.baseY + buffer.cursorY;
      const cursorRow = row;
      while (row > 0 && buffer.getLine(row)?.isWrapped)
        row--;
      const layout = layOut(units(), term.cols);
      const up = cursorRow - row;
      term.write((up ? `\x1b[${up}A` : "") + "\x1b[G\x1b[J" + layout.shown.join("") +
        place(layout, layout.at[layout.shown.length], beforeUnits().length + cursor, term.cols));
    },
    // Whether there is a logical line to draw again.
    get drawn() { return line.length > 0 || before !== ""; },
  };
}

// Splits what the terminal sends into keys: escape sequences, control
// characters, and runs of text.
export function keysOf(data) {
  return data.match(/\x1b(?:\[[0-9;]*[@-~]|O[@-~]|[^[O])?|[\x00-\x1f\x7f]|[^\x00-\x1f\x7f]+/g) ?? [];
}

// What the terminal sends, in whole characters: a character sent as two
// halves (a surrogate pair split between two sends) is put together again,
// and a lone half is dropped (WebKit sends an emoji committed without a
// composition, then its second half again).
export function wholeCharacters() {
  let high = "";
  return (data) => {
    let text = high + data;
    high = "";
    if (/[\ud800-\udbff]$/.test(text)) {
      high = text.slice(-1);
      text = text.slice(0, -1);
    }
    return text.replace(/[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g, "");
  };
}
