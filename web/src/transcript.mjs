// ---- The whole session, kept ----
// Everything the terminal was given to show, kept as it was written: the
// program's output, the lines typed as they were echoed, and the page's own
// words. It is never read back from the screen, so a reflow (a rotation, a
// zoom, a font coming in) can neither repeat, drop nor gap a line, and it
// goes beyond the terminal's scrollback. Each line is kept without the
// blanks at its end, as a terminal's copy has it. Past the limit (in
// characters, as JavaScript counts them) the oldest lines go, and
// `dropping` is called the first time.
//
// The lines are kept as the UTF-8 they came in, in blocks of some 256 KiB:
// a string a line held every piece of output whole, two bytes a character
// once a heading was in it, and saving had to encode it all again.
// すべてコピー and the save take the blocks as they are.
//
// Given `soon` (idle.mjs), what is written is kept later, when the page is
// idle, and at once by whatever reads the session; the bytes written are
// held as they are until then, and must not change. It needs no browser.
import { makeBacklog, outputLimit } from "./idle.mjs";

export function makeTranscript({ limit = Infinity, dropping = () => {}, blockBytes = 256 * 1024, soon = null } = {}) {
  const encoder = new TextEncoder();
  // Oldest first; the last one is being filled. Each line ends with its line
  // feed at ends[i] in bytes and has lengths[i] characters; lines before
  // `first` were dropped.
  const blocks = [];
  let chars = 0;         // of the lines kept, each with its line feed
  let dropped = 0;
  let ended = 0;         // lines, the dropped ones among them
  let partial = [];      // the line not yet ended, as the pieces it came in
  let partialBytes = 0;

  const newBlock = (room) => {
    const block = { bytes: new Uint8Array(room), fill: 0, ends: [], lengths: [], first: 0 };
    blocks.push(block);
    return block;
  };
  const startOf = (block, line) => (line ? block.ends[line - 1] : 0);

  function dropOldest() {
    while (blocks[0].first === blocks[0].ends.length)
      blocks.shift();
    const block = blocks[0];
    chars -= block.lengths[block.first++] + 1;
    dropped++;
  }

  // A line's bytes from `start` to `end`, its blanks at the end left out.
  function keep(bytes, start, end) {
    end = blanksEnd(bytes, start, end);
    let block = blocks[blocks.length - 1];
    if (!block || block.bytes.length - block.fill < end - start + 1) {
      if (block)
        block.bytes = block.bytes.slice(0, block.fill); // sealed: what it holds, no more
      block = newBlock(Math.max(blockBytes, end - start + 1));
    }
    block.bytes.set(bytes.subarray(start, end), block.fill);
    block.fill += end - start;
    block.bytes[block.fill++] = 0x0a;
    block.ends.push(block.fill);
    ended++;
    const length = charactersIn(bytes, start, end);
    block.lengths.push(length);
    chars += length + 1;
    if (chars > limit) {
      const first = !dropped;
      while (chars > limit)
        dropOldest();
      if (first)
        dropping();
    }
  }

  function keepBytes(bytes) {
    let start = 0;
    for (let end = bytes.indexOf(0x0a); end >= 0; start = end + 1, end = bytes.indexOf(0x0a, start)) {
      if (partialBytes) {
        const line = joined([...partial, bytes.subarray(start, end)], partialBytes + end - start);
        partial = [];
        partialBytes = 0;
        keep(line, 0, line.length);
      } else {
        keep(bytes, start, end);
      }
    }
    if (start < bytes.length) {
      partial.push(bytes.slice(start));
      partialBytes += bytes.length - start;
    }
  }

  // The number of the line after those from `first`, up to `last`, that
  // `characters` hold, each with its line feed; one line at least.
  function endOf(first, last, characters) {
    if (characters === Infinity || first >= last)
      return last;
    let end = first;
    let number = dropped; // of the block's first line kept
    for (const block of blocks) {
      const kept = block.ends.length - block.first;
      for (let line = Math.max(end - number, 0); line < kept && end < last; line++, end++) {
        characters -= block.lengths[block.first + line] + 1;
        if (characters < 0 && end > first)
          return end;
      }
      number += kept;
    }
    return end;
  }

  // The number of the first of the newest lines that `characters` hold,
  // each with its line feed; the newest one at least.
  function firstOfNewest(characters) {
    if (characters === Infinity)
      return dropped;
    let line = ended;
    for (let b = blocks.length - 1; b >= 0; b--) {
      const block = blocks[b];
      for (let i = block.ends.length - 1; i >= block.first; i--, line--) {
        characters -= block.lengths[i] + 1;
        if (characters < 0 && line < ended)
          return line;
      }
    }
    return line;
  }

  const backlog = makeBacklog(keepBytes, { soon, limit: outputLimit, sizeOf: (bytes) => bytes.length });
  const writeBytes = (bytes) => backlog.addOutput(bytes);

  // The last line, with what is being typed on it.
  const lastLine = (typing) => (new TextDecoder("utf-8", { ignoreBOM: true }).decode(joined(partial, partialBytes)) + typing).trimEnd();

  return {
    // The program's output, as the UTF-8 bytes it wrote, any part of a line at a time.
    writeBytes,
    // Text written to the terminal by the page itself, the same way.
    write(text) { writeBytes(encoder.encode(text)); },
    // The session as UTF-8, in parts: the lines kept, then the line not yet
    // ended with `typing` (what is being typed on it) after it; each line
    // ended, and no empty lines at the end.
    bytes(typing = "") {
      backlog.settle();
      const parts = blocks.map((block) => block.bytes.subarray(startOf(block, block.first), block.fill));
      parts.push(encoder.encode(lastLine(typing)));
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
      const decoder = new TextDecoder("utf-8", { ignoreBOM: true });
      return this.bytes(typing).map((part) => decoder.decode(part, { stream: true })).join("") + decoder.decode();
    },
    // The lines kept from the one numbered `from` (the first is 0, dropped
    // lines counted) as text: none older than the newest `newest.lines`, nor
    // than the newest lines that `newest.characters` hold, and from there at
    // most `count` of them, and as many as `characters` hold (characters
    // counted each line with its line feed, one line at least); with the
    // number of the first line given and of the next line to end.
    linesFrom(from, newest = {}, { count = Infinity, characters = Infinity } = {}) {
      backlog.settle();
      const first = Math.max(from, dropped, ended - (newest.lines ?? Infinity), firstOfNewest(newest.characters ?? Infinity));
      const end = endOf(first, Math.min(ended, first + count), characters);
      const decoder = new TextDecoder("utf-8", { ignoreBOM: true });
      const lines = [];
      let number = dropped; // of the block's first line kept
      for (const block of blocks) {
        const kept = block.ends.length - block.first;
        const start = Math.max(first - number, 0);
        const stop = Math.min(end - number, kept);
        if (start < stop) {
          const text = decoder.decode(block.bytes.subarray(startOf(block, block.first + start),
            block.ends[block.first + stop - 1]));
          const some = text.split("\n");
          some.pop(); // after the last line's line feed
          for (const line of some)
            lines.push(line);
        }
        number += kept;
      }
      return { lines, first, next: ended };
    },
    // All that was written kept, a slice of the page's time at a time.
    settled: () => backlog.settled(),
    // Pieces of output written and not yet kept.
    get waiting() { return backlog.waiting; },
    // About how many characters that text holds (the bytes still waiting
    // counted as characters, which they are at most).
    get size() {
      return backlog.size + chars + charactersIn(joined(partial, partialBytes), 0, partialBytes);
    },
    // How many of the oldest lines were dropped.
    get dropped() {
      backlog.settle();
      return dropped;
    },
  };
}

function joined(pieces, length) {
  if (pieces.length === 1)
    return pieces[0];
  const bytes = new Uint8Array(length);
  let at = 0;
  for (const piece of pieces) {
    bytes.set(piece, at);
    at += piece.length;
  }
  return bytes;
}

// Characters as JavaScript counts them (UTF-16 units) in UTF-8: one for each
// byte that starts a character, and one more for each that starts four.
function charactersIn(bytes, start, end) {
  let count = 0;
  for (let at = start; at < end; at++) {
    const byte = bytes[at];
    if ((byte & 0xc0) !== 0x80)
      count += byte >= 0xf0 ? 2 : 1;
  }
  return count;
}

// Where a line of UTF-8 ends without its blanks, as String.prototype.trimEnd
// has them: ASCII's, U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029,
// U+202F, U+205F, U+3000 and U+FEFF.
function blanksEnd(bytes, start, end) {
  for (;;) {
    const last = bytes[end - 1];
    if (end > start && (last === 0x20 || (last >= 0x09 && last <= 0x0d))) {
      end--;
      continue;
    }
    if (end - start >= 2 && bytes[end - 2] === 0xc2 && last === 0xa0) {
      end -= 2;
      continue;
    }
    if (end - start >= 3) {
      const code = ((bytes[end - 3] & 0x0f) << 12) | ((bytes[end - 2] & 0x3f) << 6) | (last & 0x3f);
      if ((bytes[end - 3] & 0xf0) === 0xe0 && (bytes[end - 2] & 0xc0) === 0x80 && (last & 0xc0) === 0x80 &&
          (code === 0x1680 || (code >= 0x2000 && code <= 0x200a) || code === 0x2028 || code === 0x2029 ||
           code === 0x202f || code === 0x205f || code === 0x3000 || code === 0xfeff)) {
        end -= 3;
        continue;
      }
    }
    return end;
  }
}
