// ---- What a screen reader is told: the split ----
// What the terminal shows, split for a screen reader: what is told when the
// program waits for input (each pass as one sentence, 「5枚、2回の配り直しを
// 表示しました」, in place of its rows, then whatever else was said since, the
// prompt included), and the lines of the copy it reads at will.
//
// The program's output is read as the UTF-8 it came in: a pass's rows and
// headings are counted where they lie, and only other lines become text. A
// long pass made a string of every piece and of every line in it, which
// halved WebKit's output rate and doubled what it held.
//
// It needs no browser (reader.mjs puts it on the page).
export const startHeading = "試行前：";
export const trialHeading = /^\d+回目:$/;

// The lines of the session (the kept transcript's) as the copy has them:
// no blank ones, and the heading of the starting order on a line of its own
// (an answer typed ahead is not echoed where the program asked for it, so
// the heading may follow a prompt on its line).
export function linesForCopy(lines) {
  return lines.flatMap(splitHeading).filter((text) => text.trim());
}
const splitHeading = (text) => text.length > startHeading.length && text.endsWith(startHeading)
  ? [text.slice(0, -startHeading.length), startHeading] : [text];

const utf8 = new TextEncoder();
const trialEnd = utf8.encode("回目:");
// Whether bytes [start, end) are a trial's heading: digits, then 回目:.
function isTrialHeading(bytes, start, end) {
  const at = end - trialEnd.length;
  if (at <= start)
    return false;
  for (let i = 0; i < trialEnd.length; i++)
    if (bytes[at + i] !== trialEnd[i])
      return false;
  for (let i = start; i < at; i++)
    if (bytes[i] < 0x30 || bytes[i] > 0x39)
      return false;
  return true;
}
// What bytes [start, end) are: blanks only (or nothing), a row of numbers
// (digits, blanks and minus signs), or another line.
const blankLine = 0, rowLine = 1, otherLine = 2;
function kindOf(bytes, start, end) {
  let kind = blankLine;
  for (let i = start; i < end; i++) {
    const byte = bytes[i];
    if ((byte >= 0x30 && byte <= 0x39) || byte === 0x2d)
      kind = rowLine;
    else if (byte !== 0x20)
      return otherLine;
  }
  return kind;
}

export function makeReaderSplit() {
  const row = /^[\d -]+$/;
  const asking = / = $/; // where the program asks: 「カード枚数：m = 」, 「試行回数：n = 」
  let partial = "";       // the line not yet ended: a prompt, and an answer typed to it
  let told = 0;           // how much of `partial` has been told
  let waiting = false;    // the program waits for input: what is typed answers it
  let said = [];          // what is told at the next wait
  let pass = null;        // {cards, trials} while its rows come
  let rowZero = false;
  // The line not yet ended may end in half a character; a line is decoded
  // afresh, and a mark at its start is kept, as it was written.
  const decoder = new TextDecoder("utf-8", { ignoreBOM: true });

  function endPass() {
    if (pass)
      said.push(`${pass.cards}枚、${pass.trials}回の配り直しを表示しました。`);
    pass = null;
  }

  // A line the program wrote; the first `toldAlready` characters of it were
  // told at the last wait (a prompt, ended by the program's next output).
  function outputLine(text, toldAlready) {
    if (text === startHeading) {
      endPass();
      pass = { cards: 0, trials: 0 };
      rowZero = true;
    } else if (pass && trialHeading.test(text)) {
      pass.trials++;
    } else if (pass && row.test(text) && text.trim()) {
      if (rowZero)
        pass.cards = text.trim().split(/ +/).length;
      rowZero = false;
    } else if (text.trim()) {
      endPass();
      if (text.slice(toldAlready).trim())
        said.push(text.slice(toldAlready).trim());
    }
  }

  // A line of text, the first `toldAlready` characters of it told already.
  function outputText(text, toldAlready) {
    for (const part of splitHeading(text)) {
      outputLine(part, Math.max(toldAlready, 0));
      toldAlready -= part.length;
    }
  }
  // A whole line within a piece of output: what a pass is made of counted
  // as bytes, and the rest as text. Blank lines say nothing.
  function outputBytes(bytes, start, end) {
    const kind = kindOf(bytes, start, end);
    if (kind === blankLine || (pass && !rowZero && kind === rowLine))
      return;
    if (pass && kind === otherLine && isTrialHeading(bytes, start, end))
      pass.trials++;
    else
      outputText(decoder.decode(bytes.subarray(start, end)), 0);
  }

  return {
    // The program's output, as the UTF-8 bytes the terminal was given.
    output(bytes) {
      waiting = false;
      let end = bytes.indexOf(0x0a);
      if (end < 0) {
        partial += decoder.decode(bytes, { stream: true });
        return;
      }
      // A prompt told, now ended, is not told again.
      outputText(partial + decoder.decode(bytes.subarray(0, end)), told);
      told = 0;
      let start = end + 1;
      for (end = bytes.indexOf(0x0a, start); end >= 0; start = end + 1, end = bytes.indexOf(0x0a, start))
        outputBytes(bytes, start, end);
      partial = decoder.decode(bytes.subarray(start), { stream: true });
    },
    // A line handed over, as the terminal echoed it after the prompt, or the
    // page's own words. An answer is not told back. A line typed ahead while
    // the program writes answers a prompt it has shown; anywhere else it breaks
    // the program's line only on the screen, and the line goes on after it
    // (cut inside a heading, a pass was told row by row).
    answered(text) {
      if (!waiting && !asking.test(partial))
        return;
      const written = partial + decoder.decode() + text;
      partial = written.slice(written.lastIndexOf("\n") + 1);
      told = partial.length;
    },
    // The program waits for input: what to tell of what was said since ("" for nothing).
    waits() {
      endPass();
      waiting = true;
      if (partial.slice(told).trim())
        said.push(partial.slice(told).trim());
      told = partial.length;
      const message = said.join(" ");
      said = [];
      return message;
    },
    // The run is over: the same, but a line the program broke off as it wrote
    // (stopped by Ctrl+C) is not told.
    ended() {
      if (!waiting) {
        partial += decoder.decode();
        told = partial.length;
      }
      return this.waits();
    },
    // The line not yet ended, as shown.
    get partial() { return partial; },
  };
}
