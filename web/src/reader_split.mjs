// ---- What a screen reader is told: the split ----
// What the terminal shows, split for a screen reader: the lines for the copy
// it reads at will (no blank ones), and what is told when the program waits
// for input: each pass as one sentence (「5枚、2回の配り直しを表示しました」) in
// place of its rows, then whatever else was said since, the prompt included.
//
// It needs no browser (reader.mjs puts it on the page).
export const startHeading = "試行前：";
export const trialHeading = /^\d+回目:$/;

export function makeReaderSplit() {
  const row = /^[\d -]+$/;
  let partial = "";       // the line not yet ended: a prompt, and an answer typed to it
  let told = 0;           // how much of `partial` has been told
  let said = [];          // what is told at the next wait
  let pass = null;        // {cards, trials} while its rows come
  let rowZero = false;

  function endPass() {
    if (pass)
      said.push(`${pass.cards}枚、${pass.trials}回の配り直しを表示しました。`);
    pass = null;
  }

  // An answer typed ahead is not echoed where the program asked for it, so
  // the heading of the starting order may follow a prompt on its line.
  const splitHeading = (text) => text.length > startHeading.length && text.endsWith(startHeading)
    ? [text.slice(0, -startHeading.length), startHeading] : [text];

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

  const shown = (lines) => lines.filter((text) => text.trim());

  return {
    // The program's output, as the terminal shows it: the lines for the copy.
    output(text) {
      const lines = (partial + text).split("\n");
      partial = lines.pop();
      const parts = [];
      lines.forEach((line, i) => {
        let toldAlready = i === 0 ? told : 0; // a prompt told, now ended: not told again
        for (const part of splitHeading(line)) {
          outputLine(part, Math.max(toldAlready, 0));
          toldAlready -= part.length;
          parts.push(part);
        }
      });
      if (lines.length)
        told = 0;
      return shown(parts);
    },
    // A line handed over, as the terminal echoed it after the prompt: the
    // lines for the copy. An answer is not told back.
    answered(text) {
      const lines = (partial + text).split("\n");
      partial = lines.pop();
      told = partial.length;
      return shown(lines);
    },
    // The program waits for input: what to tell of what was said since ("" for nothing).
    waits() {
      endPass();
      if (partial.slice(told).trim())
        said.push(partial.slice(told).trim());
      told = partial.length;
      const message = said.join(" ");
      said = [];
      return message;
    },
    // The line not yet ended, as shown.
    get partial() { return partial; },
  };
}
