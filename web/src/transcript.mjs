// ---- The whole session, kept ----
// Everything the terminal was given to show, kept as it was written: the
// program's output, the lines typed as they were echoed, and the page's own
// words. It is never read back from the screen, so a reflow (a rotation, a
// zoom, a font coming in) can neither repeat, drop nor gap a line, and it
// goes beyond the terminal's scrollback. Each line is kept without the
// blanks at its end, as a terminal's copy has it. Past the limit the oldest
// lines go, and `dropping` is called the first time.
//
// The lines are kept as UTF-8, some hundred thousand characters to a block:
// a string a line held every piece of output whole, two bytes a character
// once a heading was in it, and saving then had to encode it all again.
//
// It needs no browser.
export function makeTranscript({ limit = 32 * 1024 * 1024, dropping = () => {}, blockChars = 256 * 1024 } = {}) {
  const encoder = new TextEncoder();
  // Sealed blocks, oldest first: {bytes, ends (each line's end in bytes,
  // after its line feed), lengths (each line's characters), first (the
  // oldest line still kept)}.
  const blocks = [];
  let open = [];         // the newest lines, as strings, till a block's worth
  let openChars = 0;
  let openFirst = 0;     // open[openFirst] is the oldest of them still kept
  let chars = 0;         // of the lines kept, each with its line feed
  let dropped = 0;
  let partial = "";      // the line not yet ended

  function seal() {
    const lines = open.slice(openFirst);
    const bytes = encoder.encode(lines.join("\n") + "\n");
    const ends = new Uint32Array(lines.length);
    for (let at = 0, line = 0; line < lines.length; at++)
      if (bytes[at] === 0x0a)
        ends[line++] = at + 1;
    blocks.push({ bytes, ends, lengths: Uint32Array.from(lines, (line) => line.length), first: 0 });
    open = [];
    openChars = 0;
    openFirst = 0;
  }

  function dropOldest() {
    const block = blocks[0];
    if (block) {
      chars -= block.lengths[block.first++] + 1;
      if (block.first === block.ends.length)
        blocks.shift();
    } else {
      chars -= open[openFirst].length + 1;
      open[openFirst++] = undefined;
    }
    dropped++;
  }

  function keep(line) {
    open.push(line);
    openChars += line.length + 1;
    chars += line.length + 1;
    if (chars > limit) {
      const first = !dropped;
      while (chars > limit && (blocks.length || openFirst < open.length))
        dropOldest();
      if (first)
        dropping();
    }
    if (openChars >= blockChars)
      seal();
  }

  // The last line, with what is being typed on it.
  const lastLine = (typing) => (partial + typing).trimEnd();

  return {
    // Text as it was written to the terminal, any part of a line at a time.
    write(text) {
      const lines = (partial + text).split("\n");
      partial = lines.pop();
      for (const line of lines)
        keep(line.trimEnd());
    },
    // The session as UTF-8, in parts: the lines kept, then the line not yet
    // ended with `typing` (what is being typed on it) after it; each line
    // ended, and no empty lines at the end.
    bytes(typing = "") {
      const parts = blocks.map((block) => block.bytes.subarray(block.first ? block.ends[block.first - 1] : 0));
      const newest = open.slice(openFirst);
      newest.push(lastLine(typing));
      parts.push(encoder.encode(newest.join("\n")));
      // Lines end with their line feed; empty ones at the end are line feeds alone.
      while (parts.length) {
        const last = parts[parts.length - 1];
        let end = last.length;
        while (end > 0 && last[end - 1] === 0x0a)
          end--;
        if (end > 0) {
          parts[parts.length - 1] = last.subarray(0, end);
          break;
        }
        parts.pop();
      }
      parts.push(encoder.encode("\n"));
      return parts;
    },
    // The same as text.
    text(typing = "") {
      const decoder = new TextDecoder();
      return this.bytes(typing).map((part) => decoder.decode(part, { stream: true })).join("") + decoder.decode();
    },
    // About how many characters that text holds.
    get size() { return chars + partial.length; },
    // How many of the oldest lines were dropped.
    get dropped() { return dropped; },
  };
}
