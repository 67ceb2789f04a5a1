// The keys the page keeps: copying with a selection (Ctrl+C, Ctrl+Shift+C,
// Ctrl+Insert), Ctrl+C and Ctrl+D, and the touch row.
import { cardPrompt, fail, sleep, outputOf, upToPrompt, screenOf, linesOf, cellsOf, expectScreen, waitFor, waitForPrompts, answer, statusText, endedLine, ctrlCAgain, catchCopy, tapper } from "./lib.mjs";

export async function keyChecks(engine) {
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

  {
    const tab = await engine.open({ width: 320, height: 568, touch: true });
    await tapper(tab)("Ctrl+D");
    await expectScreen(tab, screenOf(outputOf("input ends at once"), [], { inputEnded: true }) + endedLine, "Ctrl+D from the touch row");
    await waitFor(tab, () => document.getElementById("status").textContent !== "", [], "the touch row's Ctrl+D ends the input");
    await tab.close();
  }
}
