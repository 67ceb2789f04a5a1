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
// waits for the terminal to draw before it moves the cursor; a line taller
// than the screen is shown a screenful at a time, around the cursor.
//
// It needs no browser: `term` is anything with `cols` and `write(text)` (and,
// to be resized, xterm.js's `buffer.active`), so node tests it with a fake.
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
  // next row, as the terminal does it. `pieces` keep their rows, for drawing
  // some rows only (a Tab's blanks may go on to the next row).
  function layOut(units, cols) {
    let row = 0;
    let column = 0;
    const at = [];
    const shown = [];
    const pieces = [];
    units.forEach((unit, index) => {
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
        pieces.push({ text: piece.text, unit: index, end: { row, column } });
      }
      at.push(start ?? { row, column });
      shown.push(text);
    });
    at.push({ row, column });
    return { at, shown, pieces };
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
  let waiting = null;          // a resize waits until the line is off the screen (resizeAround)
  let writes = 0;              // what the editor wrote, or was told was shown: a resize waits them out

  const units = () => beforeUnits().concat(line);
  // The line typed as a layout of the logical line shows it (a Tab as blanks).
  const typedShown = (layout) => layout.shown.slice(beforeUnits().length).join("");
  // Nothing to draw is not written: an empty write still takes xterm.js's
  // turn to parse at once after a key, which the ^C of a Ctrl+C wants.
  const draw = (text) => text && (writes++, term.write(text));
  const move = (from, to) => (to.row < from.row ? `\x1b[${from.row - to.row}A` : "") +
    (to.row > from.row ? `\x1b[${to.row - from.row}B` : "") + `\x1b[${to.column + 1}G`;

  // Puts the cursor before unit `index` of a drawn layout whose cursor is at
  // `from`. The end of a full row cannot be reached by a cursor movement: the
  // last character is written again, which leaves the cursor there.
  function place(layout, from, index, cols) {
    const to = layout.at[index];
    if (index === layout.shown.length && to.column >= cols && index > 0) {
      let last = index - 1; // the last character that takes a cell, and what takes none after it
      while (last > 0 && layout.at[last].column >= cols)
        last--;
      return move(from, layout.at[last]) + layout.shown.slice(last, index).join("");
    }
    return from.row === to.row && from.column === to.column ? "" : move(from, to);
  }

  // The screen may hold only part of the line, and no cursor movement
  // reaches a row scrolled up: the editor writes nothing below the screen's
  // last row, which once the line fills the screen shows its row `lowest`.
  // Only the program's own text pushes rows of it up (`gone`), as shown.
  let lowest = -1;
  let gone = 0;
  const rowsNow = () => term.rows ?? Infinity;
  let rowsThen = rowsNow();    // the terminal's height when the editor last drew
  // Nothing of the logical line drawn yet below its first row on the screen.
  function startOver(rows = rowsThen) {
    rowsThen = rows;
    lowest = -1;
    gone = 0;
  }
  // A new height (a phone's keyboard shown or hidden): the terminal kept the
  // cursor's row and those above it up to the screen's top, and may have
  // dropped rows below. The line starts again from its first row still there.
  function again(at, top, rows) {
    startOver(rows);
    return move(at, { row: top, column: 0 }) + "\x1b[J";
  }
  // The terminal's cursor is on `row`: deeper than the editor drew, the
  // program's text took it there. Returns the line's row on the screen's
  // top row (0 too while the line does not fill the screen).
  function reached(row, rows) {
    if (row > lowest) {
      gone = Math.max(gone, row - rows + 1);
      lowest = row;
    }
    return Math.max(lowest - rows + 1, 0);
  }
  // What a layout shows from unit `from` in rows first..last, and where the
  // cursor is after it.
  function rowsOf(layout, from, first, last) {
    let text = "";
    let end = null;
    for (const piece of layout.pieces)
      if (piece.unit >= from && piece.end.row >= first && piece.end.row <= last) {
        text += piece.text;
        end = piece.end;
      }
    return { text, end };
  }
  // Erases the row from `column`, and the rows below with the display when
  // the line has some there: ECH keeps the row marked as the line's
  // wrapped part.
  const erase = (column, below, cols) => `\x1b[${cols - column}X` +
    (below ? `\x1b[B\x1b[G\x1b[J\x1b[A\x1b[${column + 1}G` : "");

  // Draws `after` (units, cursor at unit `cursorAfter`) where `old` was
  // drawn (cursor at unit `cursorBefore`), from the first unit that differs:
  // from the one before it, which puts the cursor where the terminal would
  // have it after that unit. Nothing goes below the screen's last row, which
  // would push the line up out of reach: when the cursor or what changed is
  // off the screen, the screen's rows are drawn again as a window on the
  // line, the cursor's row in it and as much of the line as fits.
  function redraw(old, cursorBefore, after, cursorAfter) {
    const cols = term.cols;
    const rows = rowsNow();
    const was = layOut(old, cols);
    const at = was.at[cursorBefore];
    const top = reached(at.row, rowsThen);
    if (rows !== rowsThen)
      return again(at, top, rows) + redraw([], 0, after, cursorAfter);
    const now = layOut(after, cols);
    const bottom = top + rows - 1;
    const to = now.at[cursorAfter].row;
    const view = Math.min(Math.max(top, to - rows + 1), to, Math.max(now.at[after.length].row - rows + 1, 0));
    let first = 0;
    while (first < old.length && first < after.length && old[first] === after[first])
      first++;
    if (view === top && first === old.length && first === after.length)
      return cursorBefore === cursorAfter ? "" : place(now, at, cursorAfter, cols);
    let from = Math.max(first - 1, 0);
    // What takes no cell (at a full row's end, or anywhere): from the
    // character before it, which it joins as the terminal writes it.
    const noCell = (unit) => was.at[unit].column >= cols ||
      (was.at[unit].row === was.at[unit + 1].row && was.at[unit].column === was.at[unit + 1].column);
    while (from > 0 && noCell(from))
      from--;
    const start = was.at[from];
    const below = Math.min(was.at[old.length].row, bottom);
    let out;
    let drawn;
    if (view === top && start.row >= top && start.row <= bottom) {
      out = move(at, start) + erase(start.column, below > start.row, cols);
      drawn = rowsOf(now, from, top, bottom);
      drawn.end ??= start;
      out += drawn.text;
      lowest = Math.max(lowest, drawn.end.row);
    } else {
      out = move(at, { row: top, column: 0 });
      let filled = below > top;
      if (view > 0 && lowest < rows - 1) { // the line's first row goes to the screen's top row first
        const fill = rowsOf(now, 0, 0, rows - 1);
        out += erase(0, filled, cols) + fill.text + move(fill.end, { row: 0, column: 0 });
        filled = rows > 1;
      }
      drawn = rowsOf(now, 0, view, view + rows - 1);
      drawn.end ??= { row: view, column: 0 };
      out += erase(0, filled, cols) + drawn.text;
      lowest = view + rows - 1;
    }
    return out + place(now, drawn.end, cursorAfter, cols);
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
    const wait = waiting;
    if (wait) // before a resize: taken at the size it was typed at
      putBack();
    const text = line.join("");
    echo = text;
    let out = "";
    if (!hidden) {
      const layout = layOut(units(), term.cols);
      const at = layout.at[beforeUnits().length + cursor];
      const rows = rowsNow();
      const top = reached(at.row, rowsThen);
      // A line the screen shows only part of is written whole again from
      // its first row not scrolled up, so that what scrolls up is the line.
      const last = layout.at[layout.shown.length].row;
      if (rows !== rowsThen || top > gone || last > top + rows - 1) {
        if (rows !== rowsThen)
          out = again(at, top, rows);
        else // a line of its own on the screen's top row, unless the program's rows above go on into it
          out = move(at, { row: top, column: 0 }) + (gone ? erase(0, rows > 1, term.cols) : "\x1b[J");
        out += rowsOf(layout, 0, gone, Infinity).text;
        lowest = last;
        gone = Math.max(gone, last - rows + 1);
      } else {
        out = place(layout, at, layout.shown.length, term.cols);
      }
      echo = typedShown(layout);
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
    if (wait) { // what is typed next waits for the resize too
      hidden = true;
      waiting = wait;
    }
    return text;
  }

  // The line off the screen (while the program writes, or until a terminal
  // made shorter is ready), and back.
  function hide() {
    if (hidden || !line.length)
      return;
    draw(redraw(units(), beforeUnits().length + cursor, beforeUnits(), beforeUnits().length));
    hidden = true;
  }
  function putBack() {
    waiting = null;
    hidden = false;
    if (line.length) // nothing typed: the program's rows stay as the terminal has them
      draw(redraw(beforeUnits(), beforeUnits().length, units(), beforeUnits().length + cursor));
  }

  // Text the terminal shows on the logical line from now on (the program's,
  // or a line handed over): the line typed follows it.
  function shown(text) {
    writes++;
    const end = text.lastIndexOf("\n");
    before = end < 0 ? before + text : text.slice(end + 1);
    beforeUnitsKept = null;
    if (end >= 0)
      startOver();
  }

  const drawnLine = () => line.length > 0 || before !== "";
  // The program's text on the logical line drawn again from its first row,
  // where the terminal's cursor is, the line typed off the screen.
  function redrawAll() {
    const buffer = term.buffer.active;
    let row = buffer.baseY + buffer.cursorY;
    const cursorRow = row;
    while (row > 0 && buffer.getLine(row)?.isWrapped)
      row--;
    // CSI A stops at the screen's top row: rows gone up into the
    // scrollback stay there, and the line starts again below them.
    const up = cursorRow - row;
    // The program's text is written whole, as the terminal wrote it: rows
    // that go up into the scrollback are its own, and gone. No window on
    // it: nothing would write its first rows again.
    startOver(rowsNow());
    const layout = layOut(beforeUnits(), term.cols);
    const last = layout.at[layout.shown.length].row;
    draw((up ? `\x1b[${up}A` : "") + "\x1b[G\x1b[J" + layout.shown.join(""));
    lowest = last;
    gone = Math.max(last - rowsNow() + 1, 0);
  }

  // Calls `then(parsed)` once the terminal has parsed what was written so
  // far; `parsed`: nothing was written meanwhile either, so that its buffer
  // and cursor are what the editor drew.
  function whenParsed(then) {
    const mark = writes;
    term.write("", () => then(writes === mark));
  }
  // A resize with all that was written parsed and the line typed off the
  // screen, so that the terminal's buffer and cursor are what the editor
  // drew. A new width: the terminal leaves the cursor's own logical line as
  // it was (a shell redraws it), and it is drawn again at the new width.
  function resizeParsed(resize) {
    const cols = term.cols;
    const rows = term.rows;
    const waitsToWrap = term.buffer.active.cursorX >= cols;
    resize();
    if (term.cols !== cols) {
      if (drawnLine())
        redrawAll();
      return;
    }
    const layout = layOut(beforeUnits(), cols);
    const end = layout.shown.length;
    // xterm.js's resize puts a cursor waiting to wrap back on the row's
    // last cell: the last character written again, as place() does.
    if (waitsToWrap && end > 0)
      draw(place(layout, layout.at[end], end, cols));
    // A new height: shorter, the terminal pushed the line's rows above the
    // screen's top into the scrollback, whole; taller, it brought rows of it
    // back down. The line goes on from its first row on the screen now (the
    // cursor is at the end of what the program wrote); rows in the
    // scrollback are gone, as the program's text pushes them.
    if (term.rows !== rows) {
      const top = layout.at[end].row - term.buffer.active.cursorY;
      startOver(term.rows);
      if (top > 0) {
        lowest = top + term.rows - 1;
        gone = top;
      }
    }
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
    get shownText() { return typedShown(layOut(units(), term.cols)); },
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
    hide,
    show() {
      if (hidden && !waiting)
        putBack();
    },
    // A terminal made shorter (a phone's keyboard coming up) drops its rows
    // below the cursor and pushes its top rows into the scrollback, out of
    // any cursor's reach; at a new width (a phone turned) it leaves the
    // cursor's own rows as they were, cut to a narrower width. So the line
    // is taken off (an empty one too: keys typed meanwhile are only kept),
    // `hold()` keeps the program's output back (it returns the release), and
    // once the terminal has parsed all that was written, `resize()` resizes
    // it (resizeParsed), and then the line typed is drawn again. Enter
    // meanwhile takes the line at the old size; what is typed after it waits
    // for the resize.
    resizeAround(resize, hold) {
      if (hidden && !waiting)
        return resize();
      hide();
      hidden = true;
      const wait = waiting = {};
      const release = hold();
      const once = () => whenParsed((parsed) => {
        if (!parsed)
          return once();
        resizeParsed(resize);
        term.write("", () => {
          if (waiting === wait)
            putBack();
          release();
        });
      });
      once();
    },
    // Whether there is a logical line to draw again.
    get drawn() { return drawnLine(); },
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
