// The keys the page keeps: a Windows console's in every engine (Ctrl+A,
// Ctrl+C and Enter with a selection, Esc, Ctrl+Z then Enter, F3, F7,
// Insert); in Chromium, copying with a selection (Ctrl+C, Ctrl+Shift+C,
// Ctrl+Insert), Ctrl+C and Ctrl+D, and the touch row.
import { cardPrompt, fail, sleep, outputOf, upToPrompt, screenOf, linesOf, cellsOf, expectScreen, waitFor, waitForPrompts, answer, statusText, endedLine, ctrlCAgain, catchCopy, tapper } from "./lib.mjs";

// In the page: the line the cursor is on.
function cursorLine() {
  const buffer = term.buffer.active;
  return buffer.getLine(buffer.baseY + buffer.cursorY).translateToString(true).trimEnd();
}

// A Windows console's keys, each a case: what is done (steps: text typed,
// a key, { ctrl } a key with Ctrl, { prompts } waiting for that many
// prompts), then the screen expected, or what the page must show.
const bothNumbers = [{ atPrompt: 0, text: "5 2\n" }];
const windowsCases = [
  { name: "Ctrl+A selects everything, and Ctrl+C copies it; the program goes on",
    steps: [{ ctrl: "KeyA" }, { ctrl: "KeyC" }], copies: "everything",
    then: ["5 2", "Enter"], screen: () => screenOf(outputOf("both numbers on one line"), bothNumbers) },
  { name: "Enter with a selection copies it and sends nothing",
    steps: ["9", { ctrl: "KeyA" }, "Enter"], copies: "everything",
    then: ["Backspace", "5 2", "Enter"], screen: () => screenOf(outputOf("both numbers on one line"), bothNumbers) },
  { name: "Ctrl+C without a selection still ends the program",
    steps: ["5", { ctrl: "KeyC" }], screen: () => screenOf(upToPrompt(outputOf("five cards"), 1), []) + "5^C\n" + endedLine },
  { name: "Esc clears the line",
    steps: ["99 3", "Escape", "5 2", "Enter"], screen: () => screenOf(outputOf("both numbers on one line"), bothNumbers) },
  { name: "Ctrl+Z then Enter ends the input",
    steps: ["5 2", "Enter", { prompts: 3 }, { ctrl: "KeyZ" }, "Enter"],
    screen: () => screenOf(outputOf("both numbers on one line"), [...bothNumbers, { atPrompt: 2, text: "^Z\n" }], { inputEnded: true }) + endedLine },
  { name: "F3 brings back the last line",
    steps: ["3 1", "Enter", { prompts: 3 }, "F3"], line: () => cardPrompt + "3 1",
    then: ["Escape", "5 0", "Enter"], screen: () => screenOf(outputOf("two passes typed ahead"), [{ atPrompt: 0, text: "3 1\n" }, { atPrompt: 2, text: "5 0\n" }]) },
  { name: "F7 lists the lines typed, and Enter sends the one chosen",
    steps: ["5 2", "Enter", { prompts: 3 }, "3 1", "Enter", { prompts: 5 }, "F7"], list: ["1: 5 2", "2: 3 1"],
    then: ["ArrowUp", "Enter"], screen: () => {
      // 5 2, then 3 1, then 5 2 again: the output of the first two, then the last's.
      const first = upToPrompt(outputOf("numbers left over go to the next pass"), 5);
      const last = outputOf("both numbers on one line");
      return screenOf(first + last.slice(upToPrompt(last, 1).length),
        [{ atPrompt: 0, text: "5 2\n" }, { atPrompt: 2, text: "3 1\n" }, { atPrompt: 4, text: "5 2\n" }]);
    } },
  { name: "Insert toggles overwriting",
    steps: ["x 9", "Home", "Insert", "5", "End", "Backspace", "2", "Insert", "Home", "Delete", "5", "Enter"],
    screen: () => screenOf(outputOf("both numbers on one line"), bothNumbers) },
];

export async function keyChecks(engine) {
  for (const c of windowsCases) {
    const tab = await engine.open();
    await tab.evaluate(catchCopy);
    const run = async (steps) => {
      for (const step of steps) {
        if (step.ctrl)
          await tab.withCtrl(step.ctrl);
        else if (step.prompts)
          await waitForPrompts(tab, step.prompts);
        else if (/^([A-Z][A-Za-z]+|F\d+)$/.test(step))
          await tab.press(step);
        else
          await tab.type(step);
      }
    };
    await run(c.steps);
    if (c.copies) {
      await waitFor(tab, () => window.copied.length > 0, [], `${c.name}: a copy`);
      const [copied] = await tab.evaluate(() => window.copied);
      if (!copied?.includes("Ctrl+Cで終了します") || !copied.includes(cardPrompt.trim()))
        fail(`${c.name}: it copied ${JSON.stringify(copied?.slice(0, 80))}, not everything shown`);
    }
    if (c.line)
      await waitFor(tab, cursorLine, [], `${c.name}: the line`) &&
        await waitFor(tab, `(expected) => (${cursorLine})() === expected`, [c.line()], `${c.name}: the line shows ${JSON.stringify(c.line())}`);
    if (c.list) {
      const list = () => ({ shown: !document.getElementById("history").hidden, focused: document.activeElement?.id === "history",
        items: [...document.querySelectorAll("#history li")].map((item) => item.textContent) });
      await waitFor(tab, `() => (${list})().shown`, [], `${c.name}: the list`);
      const shown = await tab.evaluate(list);
      if (!shown.focused || JSON.stringify(shown.items) !== JSON.stringify(c.list))
        fail(`${c.name}: the list shows ${JSON.stringify(shown)}, not ${JSON.stringify(c.list)}, focused`);
    }
    await run(c.then ?? []);
    await expectScreen(tab, c.screen(), c.name);
    await tab.close();
  }

  // Ctrl+Z then Enter while a long pass prints ends the input the program
  // would read next: F7 then lists nothing to send, and Ctrl+C still stops
  // the pass, as in a console.
  {
    const tab = await engine.open();
    await tab.type("100 1000000");
    await tab.press("Enter");
    await waitFor(tab, () => term.buffer.active.length > 200, [], "a long pass under way");
    await tab.withCtrl("KeyZ");
    await tab.press("Enter");
    await tab.press("F7");
    await sleep(200);
    if (!(await tab.evaluate(() => document.getElementById("history").hidden)))
      fail("F7 listed the lines typed once the input had ended");
    await tab.withCtrl("KeyC");
    await waitFor(tab, (line) => {
      const buffer = term.buffer.active;
      return buffer.getLine(buffer.baseY + buffer.cursorY - 1)?.translateToString(true).trimEnd() === line;
    }, [endedLine], "the end of the run after Ctrl+C, the input ended during a long pass");
    await tab.close();
  }

  if (engine.name !== "chromium")
    return;

  // Ctrl+C with a selection copies it and the program goes on; so do
  // Ctrl+Shift+C and Ctrl+Insert. Without a selection, Ctrl+C ends it.
  for (const [key, shift] of [["KeyC", false], ["KeyC", true], ["Insert", false]]) {
    const what = `${shift ? "Ctrl+Shift" : "Ctrl"}+${key.replace("Key", "")} with a selection`;
    const tab = await engine.open();
    await tab.evaluate(catchCopy);
    await tab.evaluate(() => term.selectLines(0, 0));
    const selected = await tab.evaluate(() => term.getSelection());
    await tab.withCtrl(key, { shift });
    const copied = await tab.evaluate(() => window.copied);
    if (JSON.stringify(copied) !== JSON.stringify([selected]) || !selected.includes("Ctrl+C"))
      fail(`${what} copied ${JSON.stringify(copied)}, not ${JSON.stringify(selected)}`);
    const answers = [{ atPrompt: 0, text: "5\n" }, { atPrompt: 1, text: "2\n" }];
    await answer(tab, answers, tab.type);
    await expectScreen(tab, screenOf(outputOf("five cards"), answers), `${what}: the program goes on`);
    await tab.close();
  }

  {
    const tab = await engine.open();
    await tab.evaluate(catchCopy);
    await tab.withCtrl("KeyC", { shift: true });
    await sleep(200);
    if ((await tab.evaluate(() => window.copied)).length || await statusText(tab))
      fail("Ctrl+Shift+C without a selection copied something or ended the program");
    await tab.close();
  }

  {
    const tab = await engine.open();
    const answers = [{ atPrompt: 0, text: "5\n" }];
    await answer(tab, answers, tab.type);
    await waitForPrompts(tab, 2);
    await tab.withCtrl("KeyC");
    const interrupted = screenOf(upToPrompt(outputOf("five cards"), 2), answers) + "^C\n" + endedLine;
    await expectScreen(tab, interrupted, "Ctrl+C");
    if (!(await statusText(tab)).includes("Enter"))
      fail("after Ctrl+C the page does not say that Enter starts the program again");
    await tab.type("2");
    await sleep(500); // what would come, comes by then
    await expectScreen(tab, interrupted, "typing after Ctrl+C");
    await tab.close();
  }

  {
    const tab = await engine.open();
    await tab.withCtrl("KeyD");
    await expectScreen(tab, screenOf(outputOf("input ends at once"), [], { inputEnded: true }) + endedLine, "Ctrl+D on an empty line");
    await waitFor(tab, () => document.getElementById("status").textContent !== "", [], "Ctrl+D on an empty line ends the program");
    await tab.close();
  }

  // The touch row, tapped: Tab, a copy of the whole session, Ctrl+C (after
  // which the row goes), and Ctrl+D on an empty line.
  {
    const tab = await engine.open({ width: 320, height: 568, touch: true });
    const tap = tapper(tab);
    await tab.evaluate(catchCopy);
    await tab.commit("5");
    await tap("Tab");
    await tab.commit("2");
    await tab.press("Enter");
    const promptCells = [...cardPrompt].reduce((n, c) => n + cellsOf(c), 0);
    const answers = [{ atPrompt: 0, text: "5" + " ".repeat(8 - ((promptCells + 1) % 8)) + "2\n" }];
    const screen = screenOf(outputOf("both numbers on one line"), answers);
    await expectScreen(tab, screen, "5, Tab from the touch row, 2");
    await tap("すべてコピー");
    const copied = await tab.evaluate(() => window.copied);
    const session = linesOf(screen).join("\n") + "\n";
    if (JSON.stringify(copied) !== JSON.stringify([session]))
      fail(`the touch row's copy gave ${JSON.stringify(copied)}, not ${JSON.stringify([session])}`);
    if (!(await tab.evaluate(() => document.activeElement?.classList.contains("xterm-helper-textarea"))))
      fail("a touch key took the focus from the terminal");
    await tap("Ctrl+C");
    await tap(ctrlCAgain);
    await expectScreen(tab, screen + "^C\n" + endedLine, "Ctrl+C from the touch row");
    await waitFor(tab, () => document.getElementById("keys").hidden && document.getElementById("status").textContent !== "",
      [], "the touch row's Ctrl+C ends the program and the row goes");
    await tab.close();
  }

  // Ctrl+D from the touch row; a Ctrl+C tapped once before it is not left
  // waiting for its second tap in the next run.
  {
    const tab = await engine.open({ width: 320, height: 568, touch: true });
    const tap = tapper(tab);
    await tap("Ctrl+C");
    await tap("Ctrl+D");
    await expectScreen(tab, screenOf(outputOf("input ends at once"), [], { inputEnded: true }) + endedLine, "Ctrl+D from the touch row");
    await waitFor(tab, () => document.getElementById("status").textContent !== "", [], "the touch row's Ctrl+D ends the input");
    await tab.press("Enter");
    await waitForPrompts(tab, 2);
    await tap("Ctrl+C");
    await sleep(200);
    if (await tab.evaluate(() => document.getElementById("keys").hidden))
      fail("one tap of the touch row's Ctrl+C, armed in the run before, ended the next run");
    await tab.close();
  }
}
