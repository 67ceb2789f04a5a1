// ---- The columns: whole cards ----
// The terminal's columns are the most that fit less what makes them a
// multiple of a card's cells (at most a card's worth less one given up), so
// that a row wraps between cards and its cards line up from line to line, as
// in an 80-column console. Lines that are not rows wrap wherever they reach.
// Fewer columns than one card are left as they are.
export function wholeCardColumns(cols, cardWidth) {
  return cols >= cardWidth ? cols - (cols % cardWidth) : cols;
}
