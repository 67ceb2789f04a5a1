// The dialogue in every engine: typed, committed by an input method,
// refused; and the time to the first prompt (a figure, not a check).
import { cardPrompt, outputOf, screenOf, expectScreen, answer, firstPrompt } from "./lib.mjs";

export async function dialogueChecks(engine) {
  const cases = [
    { name: "5 and 2, typed", transcript: "five cards", answers: [{ atPrompt: 0, text: "5\n" }, { atPrompt: 1, text: "2\n" }], type: "type" },
    { name: "full-width 5 and 2, committed by an input method", transcript: "five cards", answers: [{ atPrompt: 0, text: "５\n" }, { atPrompt: 1, text: "２\n" }], type: "commit" },
    { name: "abc refused", transcript: "not a number at the card prompt", answers: [{ atPrompt: 0, text: "abc 5\n" }, { atPrompt: 1, text: "3 2\n" }], type: "type" },
  ];

  for (const c of cases) {
    const tab = await engine.open();
    await answer(tab, c.answers, (text) => tab[c.type](text));
    await expectScreen(tab, screenOf(outputOf(c.transcript), c.answers), c.name);
    await tab.close();
  }

  // Its cost: load to the first prompt, the best of five (not a check).
  const times = [];

  for (let i = 0; i < 5; i++) {
    const tab = await engine.open();
    times.push(await tab.evaluate(firstPrompt, cardPrompt));
    await tab.close();
  }

  times.sort((a, b) => a - b);

  console.log(`${engine.name}: first prompt ${Math.round(times[0])} ms after the page began to load` +
    ` (median ${Math.round(times[2])} ms)`);
}
