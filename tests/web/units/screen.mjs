// A terminal just large enough to hold the line editor to what it draws: it
// takes text (wrapping as xterm.js does, a wide character that does not fit
// going to the next row) and the few sequences the editor writes (CSI A, B,
// G, X, J), and shows its rows and its cursor. Characters' cells are the
// East Asian wide ranges and the marks that take none, as the editor counts
// them without xterm.js.
export function cellsOf(character) {
  const c = character.codePointAt(0);
  if (/[\p{Mn}\p{Me}\u200b-\u200f\ufe00-\ufe0f]/u.test(character))
    return 0;
  return (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf) || (c >= 0xac00 && c <= 0xd7a3) ||
    (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) || (c >= 0xff00 && c <= 0xff60) ||
    (c >= 0xffe0 && c <= 0xffe6) || (c >= 0x20000 && c <= 0x3fffd) ? 2 : 1;
}

export function makeScreen(cols) {
  const rows = [[]];        // cells: a character (with its marks), "" after a wide one, or undefined
  let row = 0;
  let column = 0;           // `cols` once a row is full: the next character wraps
  const at = () => (rows[row] ??= []);
  const lineFeed = () => { row++; column = 0; at(); };

  function print(character) {
    const cells = cellsOf(character);
    if (cells === 0) {
      const last = column > 0 ? column - 1 : 0;
      at()[last] = (at()[last] ?? "") + character;
      return;
    }
    if (column + cells > cols)
      lineFeed();
    at()[column] = character;
    if (cells === 2)
      at()[column + 1] = "";
    column += cells;
  }

  function feed(text) {
    for (const [token] of text.matchAll(/\x1b\[(\d*)([ABGXJ])|\n|[\s\S]/gu)) {
      const sequence = /^\x1b\[(\d*)([ABGXJ])$/.exec(token);
      if (token === "\n") {
        lineFeed();
      } else if (sequence) {
        const n = sequence[1] === "" ? 1 : Number(sequence[1]);
        switch (sequence[2]) {
          case "A": row = Math.max(row - n, 0); column = Math.min(column, cols - 1); break;
          case "B": row += n; at(); column = Math.min(column, cols - 1); break;
          case "G": column = Math.min(n, cols) - 1; break;
          case "X": for (let i = 0; i < n && column + i < cols; i++) at()[column + i] = undefined; break;
          case "J": at().length = Math.min(at().length, column); rows.length = row + 1; break;
        }
      } else {
        print(token);
      }
    }
  }

  return {
    cols,
    write: feed,
    // The rows as text, the blanks at their ends dropped, joined by "|";
    // no empty rows at the end.
    get text() {
      return rows.map((cells) => Array.from(cells, (cell) => cell ?? " ").join("").trimEnd()).join("|").replace(/\|+$/, "");
    },
    get cursor() { return { row, column }; },
  };
}
