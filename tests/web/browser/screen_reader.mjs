// What a screen reader gets: the input named, the rows and the prompts as
// text, one polite sentence a pass, the headings, and Tab out of the terminal.
import { join } from "node:path";
import { screenshotDir, cardPrompt, trialPrompt, fail, sleep, outputOf, screenOf, expectScreen, waitFor, waitForPrompts, answer, statusText, tabbedAfter } from "./lib.mjs";

// In the page, before it loads: every text put into a live region, by how
// urgently it is read out.
function recordLiveRegions() {
  window.liveTexts = { assertive: [], polite: [] };
  new MutationObserver((mutations) => {
    for (const mutation of mutations) {
      const node = mutation.target.nodeType === 1 ? mutation.target : mutation.target.parentElement;
      const region = node?.closest?.('[aria-live], [role="alert"], [role="status"], [role="log"]');
      if (!region)
        continue;
      const live = region.getAttribute("aria-live") ?? (region.getAttribute("role") === "alert" ? "assertive" : "polite");
      const text = mutation.type === "characterData" ? node.textContent
        : [...mutation.addedNodes].map((added) => added.textContent).join("");
      if (text && window.liveTexts[live])
        window.liveTexts[live].push(text);
    }
  }).observe(document, { childList: true, characterData: true, subtree: true });
}

export async function screenReaderChecks(engine) {
  if (engine.name !== "chromium")
    return;

  // After 5 2, the terminal's rows a screen reader moves through end with the
  // last line: no empty rows after it. Then Ctrl+D: the end is told, and the
  // prompt it ended is not told again as if the program asked once more;
  // Enter then starts a run whose first prompt is told.
  {
    const page = await engine.openBare({ beforeLoad: recordLiveRegions });
    const tab = { page, evaluate: (fn, ...args) => page.evaluate(`(${fn}).apply(null, ${JSON.stringify(args)})`) };
    await waitForPrompts(tab, 1);
    await page.keyboard.type("5 2");
    await page.keyboard.press("Enter");
    await waitForPrompts(tab, 3);
    let rows = [];
    for (const deadline = Date.now() + 10000; Date.now() < deadline; await sleep(200)) {
      const nodes = [];
      const walk = (node) => { nodes.push(node); (node.children ?? []).forEach(walk); };
      walk(await page.accessibility.snapshot({ interestingOnly: false }));
      // A row's text is its text nodes'.
      const textOf = (node) => node.role === "StaticText" ? node.name ?? "" : (node.children ?? []).map(textOf).join("");
      const list = nodes.find((node) => node.role === "list" && (node.children ?? []).some((row) => textOf(row).includes("2回目:")));
      rows = (list?.children ?? []).map((row) => textOf(row).trim());
      if (rows.some((row) => row.startsWith(cardPrompt.trim())) && rows.at(-1) !== "")
        break;
    }
    const last = rows.findLastIndex((row) => row !== "");
    if (!rows.length || last !== rows.length - 1 || !rows[last].startsWith(cardPrompt.trim()))
      fail(`after 5 2 the terminal's rows for a screen reader end ${JSON.stringify(rows.slice(-4))} (${rows.length - 1 - last} empty after the last line)`);
    // What the pass told, in an idle moment, is told before the end.
    await waitFor(tab, (word) => window.liveTexts.polite.some((text) => text.includes(word)),
      ["5枚、2回の配り直しを表示しました"], "a 5 2 pass told politely");
    const before = await tab.evaluate(() => window.liveTexts.polite.length);
    await page.keyboard.down("Control");
    await page.keyboard.press("KeyD");
    await page.keyboard.up("Control");
    await waitFor(tab, () => document.getElementById("status").textContent !== "", [], "Ctrl+D: the end told");
    // The page tells the prompts in an idle moment, in order: once the next
    // run's first prompt is told, a prompt wrongly told again at the end
    // would have been told before it.
    await page.keyboard.press("Enter");
    const started = "Ctrl+Cで終了します"; // told before a run's first prompt (or after a pass)
    await waitFor(tab, (at, word) => window.liveTexts.polite.slice(at).some((text) => text.includes(word)),
      [before, started], "the next run's first prompt told");
    const told = (await tab.evaluate(() => window.liveTexts.polite)).slice(before);
    const end = told.findIndex((text) => text.includes("終了"));
    if (end < 0 || told.filter((text) => text.includes(cardPrompt.trim())).length !== 1 ||
        told.findIndex((text) => text.includes(cardPrompt.trim())) < end)
      fail(`after Ctrl+D, then Enter, a screen reader was told ${JSON.stringify(told)}: the end, then the next run's prompt once`);
    await page.close();
  }

  // The screenshot the README shows.
  {
    const tab = await engine.open();
    const answers = [{ atPrompt: 0, text: "5\n" }, { atPrompt: 1, text: "2\n" }];
    await answer(tab, answers, tab.type);
    await expectScreen(tab, screenOf(outputOf("five cards"), answers), "5 and 2, for the screenshot");
    await tab.screenshot(join(screenshotDir, "downunder.png"));

    // What a screen reader finds: the input named in Japanese, the rows and
    // the prompts as text, the page's messages in a live region.
    // Chromium brings its accessibility tree up to date in its own time.
    let nodes = [];
    for (const deadline = Date.now() + 10000; Date.now() < deadline; await sleep(200)) {
      const tree = await tab.page.accessibility.snapshot({ interestingOnly: false });
      nodes = [];
      const walk = (node) => { nodes.push(node); (node.children ?? []).forEach(walk); };
      walk(tree);
      if (nodes.some((node) => node.name?.includes("1回目:")))
        break;
    }
    if (!nodes.some((node) => node.role === "textbox" && node.name === "downunder への入力"))
      fail(`no text box named "downunder への入力" in the accessibility tree: ${JSON.stringify(nodes.filter((n) => n.role === "textbox"))}`);
    const text = nodes.map((node) => node.name ?? "").join("\n");
    for (const shown of [cardPrompt.trim(), trialPrompt.trim(), "1回目:", "    1    3    5    4    2".trim()])
      if (!text.includes(shown))
        fail(`the accessibility tree does not hold "${shown}"`);
    if (!nodes.some((node) => node.role === "status"))
      fail("the page has no live region (role status) for its messages");
    await tab.close();
  }

  // A pass of more lines than the copy keeps, half of them blank (no cards):
  // the copy says where older lines went, and then holds the newest trials
  // without a gap, up to the last.
  {
    const tab = await engine.open();
    await answer(tab, [{ atPrompt: 0, text: "0 20000\n" }], tab.type);
    await waitFor(tab, () => document.getElementById("output-copy").textContent.includes("20000回目:"), [],
      "the copy of a 0 20000 pass");
    const copy = await tab.evaluate(() => [...document.getElementById("output-copy").children].map((line) => line.textContent));
    const trials = copy.filter((line) => /^\d+回目:$/.test(line)).map((line) => parseInt(line, 10));
    const gap = trials.findIndex((trial, i) => i > 0 && trial !== trials[i - 1] + 1);
    if (!copy[0].includes("これより前の出力は") || copy.includes("試行前：") || gap >= 0 || trials.at(-1) !== 20000)
      fail(`the copy of a 0 20000 pass begins ${JSON.stringify(copy.slice(0, 3))}` +
        (gap >= 0 ? `, and goes from ${trials[gap - 1]}回目: to ${trials[gap]}回目:` : "") +
        `: not the word that older lines went, then the newest trials in order`);
    await tab.close();
  }

  const rowText = /\d+ {2,}\d+/;

  {
    const page = await engine.openBare({ beforeLoad: recordLiveRegions });
    const tab = { page, evaluate: (fn, ...args) => page.evaluate(`(${fn}).apply(null, ${JSON.stringify(args)})`) };
    await waitForPrompts(tab, 1);
    await page.keyboard.type("100 50");
    await page.keyboard.press("Enter");
    await waitForPrompts(tab, 3);
    // The pass is told once the page has split it, in an idle moment, which
    // a loaded machine can put off; then a while longer for a second telling.
    await waitFor(tab, (word) => window.liveTexts.polite.some((text) => text.includes(word)),
      ["100枚、50回の配り直しを表示しました"], "a 100 50 pass told politely");
    await sleep(500);
    const { assertive, polite } = await tab.evaluate(() => window.liveTexts);
    const flooded = assertive.filter((text) => rowText.test(text) || text.includes("回目"));
    if (flooded.length)
      fail(`a 100 50 pass put ${flooded.join("").length} characters of its rows into an assertive live region`);
    const told = polite.filter((text) => text.includes("100枚、50回の配り直しを表示しました"));
    if (told.length !== 1 || polite.some((text) => rowText.test(text)))
      fail(`a 100 50 pass was told politely as ${JSON.stringify(polite)}, not once as 100枚、50回の配り直しを表示しました`);

    // The rows and the headings, in the accessibility tree: 「試行前：」 and
    // each 「n回目:」 a heading of its own, in order.
    let headings = [];
    let text = "";
    for (const deadline = Date.now() + 10000; Date.now() < deadline; await sleep(200)) {
      const nodes = [];
      const walk = (node) => { nodes.push(node); (node.children ?? []).forEach(walk); };
      walk(await page.accessibility.snapshot({ interestingOnly: false }));
      headings = nodes.filter((node) => node.role === "heading").map((node) => node.name);
      text = nodes.map((node) => node.name ?? "").join("\n");
      if (headings.length >= 51)
        break;
    }
    const expected = ["試行前：", ...Array.from({ length: 50 }, (_, i) => `${i + 1}回目:`)];
    if (JSON.stringify(headings) !== JSON.stringify(expected))
      fail(`the headings a screen reader moves through are ${JSON.stringify(headings.slice(0, 5))}... (${headings.length}), not 試行前： and 1回目: to 50回目:`);
    if (!/1 +3 +5 +7 +9 +11/.test(text) || !text.includes(cardPrompt.trim()))
      fail("the rows and the prompt are not in the accessibility tree");
    await page.close();
  }

  // Tab types a tab; Ctrl+M makes it move the focus out and back, and Esc
  // then Tab (or Shift+Tab) moves it once; the way is told to a screen reader.
  {
    const tab = await engine.open();
    const inTerminal = () => tab.evaluate(() => document.activeElement?.classList.contains("xterm-helper-textarea"));
    const help = await tab.evaluate(() => document.getElementById(
      document.querySelector(".xterm-helper-textarea").getAttribute("aria-describedby") ?? "")?.textContent ?? "");
    if (!help.includes("Ctrl+M") || !help.includes("Tab"))
      fail(`the terminal's input does not describe how Tab leaves it: ${JSON.stringify(help)}`);
    await tab.withCtrl("KeyM");
    if (!(await statusText(tab)).includes("フォーカス"))
      fail(`Ctrl+M says ${JSON.stringify(await statusText(tab))}`);
    await tab.press("Tab");
    if (await inTerminal())
      fail("after Ctrl+M, Tab leaves the focus in the terminal");
    await tab.evaluate(() => term.focus());
    await tab.withCtrl("KeyM");
    for (const shift of [false, true]) {
      await tab.evaluate(() => term.focus());
      await tab.press("Escape");
      if (shift)
        await tab.page.keyboard.down("Shift");
      await tab.press("Tab");
      if (shift)
        await tab.page.keyboard.up("Shift");
      if (await inTerminal())
        fail(`Esc then ${shift ? "Shift+" : ""}Tab leaves the focus in the terminal`);
    }
    await tab.evaluate(() => term.focus());
    await tab.type("5");
    await tab.press("Tab");
    await tab.type("2");
    if (!(await inTerminal()))
      fail("Tab, Ctrl+M pressed twice, moves the focus out of the terminal");
    await tab.press("Enter");
    await expectScreen(tab, screenOf(outputOf("both numbers on one line"), [{ atPrompt: 0, text: tabbedAfter("5") + "2\n" }]),
      "5<Tab>2 after Ctrl+M twice and Esc then Tab");
    await tab.close();
  }
}
