// The page on devices and at widths: whole cards at every width, turn and
// resize, no sideways scrolling, the prompt in view, the touch row where
// there is no mouse, and the page's looks.
import { join } from "node:path";
import { screenshotDir, cardPrompt, fail, sleep, outputOf, screenOf, expectScreen, expectFits, waitFor, waitForPrompts, answer, refusedHost, fullPass, expectWholeCards, tapper, readBuffer } from "./lib.mjs";
import { formAndBaseRefused } from "./policy.mjs";

// In the page: what the page's own looks are.
function pageLooks() {
  const luminance = (color) => {
    const [r, g, b] = color.match(/\d+(\.\d+)?/g).slice(0, 3).map((c) => {
      const v = Number(c) / 255;
      return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const contrast = (a, b) => {
    const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
    return (x + 0.05) / (y + 0.05);
  };
  const page = getComputedStyle(document.body).backgroundColor;
  const root = getComputedStyle(document.documentElement);
  return {
    colorScheme: root.colorScheme,
    overscroll: [root.overscrollBehaviorY, getComputedStyle(document.body).overscrollBehaviorY],
    enterKeyHint: document.querySelector(".xterm-helper-textarea").enterKeyHint,
    borders: [...document.querySelectorAll("button")].map((button) =>
      [button.textContent, Math.round(contrast(getComputedStyle(button).borderTopColor, page) * 100) / 100]),
  };
}

// In the page, before it loads: a visual viewport that a phone's keyboard,
// shown by keyboard(height), shrinks to `height` (as a phone's does; the
// window itself stays as it is). keyboard(null) puts it away.
function phoneKeyboard() {
  const events = new EventTarget();
  let height = null;
  const viewport = {
    get height() { return height ?? innerHeight; },
    get width() { return innerWidth; },
    scale: 1, offsetTop: 0, offsetLeft: 0, pageTop: 0, pageLeft: 0,
    addEventListener: (...args) => events.addEventListener(...args),
    removeEventListener: (...args) => events.removeEventListener(...args),
  };
  Object.defineProperty(window, "visualViewport", { get: () => viewport, configurable: true });
  window.keyboard = (up) => {
    height = up;
    events.dispatchEvent(new Event("resize"));
  };
}

// In the page: the terminal's rows, whether the page (its buttons too) is
// within `height` px, the touch row's keys, the status line's lines, and
// the terminal's rows the end message takes.
function phoneScreen(height) {
  const lines = (element) => {
    const range = document.createRange();
    range.selectNodeContents(element);
    return new Set([...range.getClientRects()].map((rect) => Math.round(rect.top))).size;
  };
  const buffer = term.buffer.active;
  let endRows = 0;
  for (let y = 0; y < buffer.length; y++)
    if (buffer.getLine(y).translateToString(true).includes("［終了しました"))
      for (endRows = 1; buffer.getLine(y + endRows)?.isWrapped; endRows++);
  const bottom = Math.max(...[...document.querySelectorAll("#terminal, #bar, #status")]
    .filter((element) => element.getClientRects().length).map((element) => element.getBoundingClientRect().bottom));
  return {
    rows: term.rows, within: bottom <= height + 0.5, bottom,
    keys: document.getElementById("keys").hidden ? [] : [...document.querySelectorAll("#keys button")].map((button) => button.textContent),
    statusLines: lines(document.getElementById("status")), endRows,
  };
}

// In the page: resolves once the page has fitted itself to a resize, which
// it does in the next frame.
function fitted() {
  return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done())));
}

export async function deviceChecks(engine) {
  for (const width of [engine.minimumWidth, 600, 1000]) {
    const tab = await engine.open({ width, height: 700 });
    await tab.type("100 1");
    await tab.press("Enter");
    await expectWholeCards(tab, `a 100-card pass at ${width} px`);
    await tab.close();
  }

  // A 100-card pass at the narrowest width, then wider and narrower again:
  // every row wrapped as the width wraps it, the page never wider than the
  // window, the prompt in view.
  {
    const widths = [engine.minimumWidth, 600, 1000, engine.minimumWidth];
    const tab = await engine.open({ width: widths[0], height: 700 });
    await expectFits(tab, `at ${widths[0]} px, before typing`);
    await tab.type("100 300");
    await expectFits(tab, `at ${widths[0]} px, while typing`);
    await tab.press("Enter");
    const answers = [{ atPrompt: 0, text: "100 300\n" }];
    const screen = screenOf(outputOf(fullPass), answers);
    await expectScreen(tab, screen, `a 100-card pass at ${widths[0]} px`, 120000);
    for (const width of widths) {
      await tab.setSize(width, 700);
      await sleep(300); // the page fits itself in the next frame
      await expectScreen(tab, screen, `a 100-card pass, shown at ${width} px`);
      const { cols } = await expectFits(tab, `a 100-card pass, shown at ${width} px`);
      console.log(`${engine.name}: ${width} px wide, ${cols} columns`);
    }
    await tab.screenshot(join(screenshotDir, `downunder-${engine.name}.png`));
    await tab.close();
  }

  // Every width from a phone's up: no sideways scrolling, the prompt in view.
  {
    const tab = await engine.open({ width: engine.minimumWidth, height: 568 });
    for (let width = engine.minimumWidth; width <= 1400; width += 37) {
      await tab.setSize(width, 568);
      await tab.evaluate(fitted);
      await expectFits(tab, `at ${width} px`);
    }

  // A window narrowed step by step after a 100-card pass: whole cards at each width.
  {
    const tab = await engine.open({ width: 1366, height: 700 });
    await tab.type("100 1");
    await tab.press("Enter");
    for (let width = 1366; width >= engine.minimumWidth; width -= 53) {
      await tab.setSize(width, 700);
      await tab.evaluate(fitted);
      await expectWholeCards(tab, `a window resized to ${width} px`);
    }

  if (engine.name !== "chromium")
    return;

  // A 320×568 phone in portrait with its keyboard up, which leaves 260 px of
  // it (where 1.2.0's page had 6 rows): the page keeps to what is left, the
  // terminal has at least 8 rows, ↑ and ↓ are on the touch row and recall
  // the lines typed; once the program has ended (Ctrl+D), the status line
  // and the terminal's end message take one line each.
  {
    const height = 260;
    const tab = await engine.open({ width: 320, height: 568, touch: true, beforeLoad: phoneKeyboard });
    await tab.evaluate((up) => keyboard(up), height);
    await waitFor(tab, `(height) => (${phoneScreen})(height).within`, [height], "the page within what the keyboard leaves");
    let shown = await tab.evaluate(phoneScreen, height);
    if (shown.rows < 8 || !shown.keys.includes("↑") || !shown.keys.includes("↓"))
      fail(`a 320×568 phone with its keyboard up: ${JSON.stringify(shown)}: fewer than 8 rows, or no ↑ and ↓`);
    const tap = tapper(tab);
    await tab.type("5 1");
    await tab.press("Enter");
    await waitForPrompts(tab, 3);
    const line = () => {
      const buffer = term.buffer.active;
      return buffer.getLine(buffer.baseY + buffer.cursorY).translateToString(true).trimEnd();
    };
    await tap("↑");
    await waitFor(tab, `(expected) => (${line})() === expected`, [cardPrompt + "5 1"], "↑ on the touch row recalls 5 1");
    await tap("↓");
    await waitFor(tab, `(expected) => (${line})() === expected`, [cardPrompt.trimEnd()], "↓ on the touch row goes back to the empty line");
    await tap("Ctrl+D");
    await waitFor(tab, () => document.getElementById("status").textContent !== "", [], "Ctrl+D ends the program");
    await waitFor(tab, `(height) => (${phoneScreen})(height).within && (${phoneScreen})(height).endRows > 0`, [height],
      "the ended page within what the keyboard leaves");
    shown = await tab.evaluate(phoneScreen, height);
    if (shown.rows < 8 || shown.statusLines !== 1 || shown.endRows !== 1)
      fail(`a 320×568 phone with its keyboard up, the program ended: ${JSON.stringify(shown)}: fewer than 8 rows, or the end message on more than one line`);
    await tab.screenshot(join(screenshotDir, "downunder-keyboard.png"));
    await tab.close();
  }

  // A line taller than what the keyboard leaves, typed with the keyboard
  // down; the keyboard comes up, then Enter: the line is in the session
  // once, whole, as typed (xterm.js pushes the rows of a terminal made
  // shorter into the scrollback, out of the line editor's reach).
  {
    const tab = await engine.open({ width: 320, height: 568, touch: true, beforeLoad: phoneKeyboard });
    const typed = "x".repeat(600);
    await tab.type(typed);
    const rowsBefore = await tab.evaluate(() => term.rows);
    await tab.evaluate((left) => keyboard(left), 260); // the px the keyboard leaves, as above
    await waitFor(tab, (rows) => term.rows < rows, [rowsBefore], "the terminal shorter with the keyboard up");
    await tab.press("Enter");
    await waitForPrompts(tab, 2);
    const lines = (await tab.evaluate(readBuffer)).lines.map((line) => line.text).filter((text) => text.includes("xxxx"));
    if (lines.length !== 1 || lines[0] !== cardPrompt + typed)
      fail(`a tall line, the keyboard up, then Enter: ${lines.length} lines hold it, of ${lines.map((text) => text.length)} ` +
        `characters, against one of ${(cardPrompt + typed).length}`);
    await tab.close();
  }

  {
    // A phone, an iPad, and a window shrunk after a 100-card pass: each a
    // screenshot that shows the whole width of the session.
    const devices = [
      { name: "phone", open: { width: 320, height: 568, touch: true } },
      { name: "ipad", open: { width: 768, height: 1024, touch: true } },
      { name: "600x400", open: { width: 1280, height: 800 }, shrink: { width: 600, height: 400 } },
    ];
    for (const device of devices) {
      const tab = await engine.open(device.open);
      const answers = [{ atPrompt: 0, text: "100 300\n" }];
      await answer(tab, answers, tab.type);
      const screen = screenOf(outputOf(fullPass), answers);
      await expectScreen(tab, screen, `a 100-card pass on the ${device.name}`, 120000);
      if (device.shrink) {
        await tab.setSize(device.shrink.width, device.shrink.height);
        await sleep(300);
        await expectScreen(tab, screen, `a 100-card pass, the window shrunk to ${device.name}`);
      }
      await expectFits(tab, `the ${device.name}`);
      const keysShown = await tab.evaluate(() => !document.getElementById("keys").hidden);
      if (keysShown !== Boolean(device.open.touch))
        fail(`the ${device.name} ${keysShown ? "shows" : "does not show"} the touch keys`);
      await tab.screenshot(join(screenshotDir, `downunder-${device.name}.png`));
      await tab.close();
    }
  }

    await tab.close();
  }

  {
    const devices = [
      { name: "320 px phone", width: 320, height: 568, touch: true, turned: true, screenshot: "downunder-cards-320.png" },
      { name: "375 px phone", width: 375, height: 667, touch: true, turned: true },
      { name: "412 px phone", width: 412, height: 915, touch: true },
      { name: "iPad", width: 768, height: 1024, touch: true, turned: true },
      { name: "600 px window", width: 600, height: 700 },
      { name: "1000 px window", width: 1000, height: 700, screenshot: "downunder-cards-1000.png" },
      { name: "1366 px window", width: 1366, height: 768 },
    ];
    for (const device of devices) {
      const tab = await engine.open(device);
      await tab.type("100 1");
      await tab.press("Enter");
      const { cols, givenUp } = await expectWholeCards(tab, `on a ${device.name}`);
      console.log(`${engine.name}: ${device.name}, ${cols} columns (${givenUp} left unused)`);
      if (device.screenshot)
        await tab.screenshot(join(screenshotDir, device.screenshot));
      if (device.turned) {
        await tab.page.setViewport({ width: device.height, height: device.width, hasTouch: Boolean(device.touch),
          isMobile: Boolean(device.touch), deviceScaleFactor: device.touch ? 2 : 1 }); // as opened, or the page reloads
        await sleep(300); // the page fits itself in the next frame
        await expectWholeCards(tab, `on a ${device.name}, turned`);
      }
      await tab.close();
    }
  }

    await tab.close();
  }

  // Dark, with no overscroll, borders at 3:1 or more, Enter labelled as
  // sending; neither a form nor a <base> gets past the policy.
  {
    const tab = await engine.open({ width: 320, height: 568, touch: true });
    const looks = await tab.evaluate(pageLooks);
    if (looks.colorScheme !== "dark" || looks.overscroll.some((o) => o !== "none") || looks.enterKeyHint !== "send")
      fail(`the page's looks: ${JSON.stringify(looks)}`);
    const faint = looks.borders.filter(([, ratio]) => ratio < 3);
    if (faint.length || looks.borders.length < 5)
      fail(`buttons' borders under 3:1 against the page: ${JSON.stringify(faint)} of ${looks.borders.length}`);
    const refused = await tab.evaluate(formAndBaseRefused, refusedHost);
    if (JSON.stringify(refused) !== JSON.stringify(["base-uri", "form-action"]))
      fail(`a form and a <base> put into the page were refused by ${JSON.stringify(refused)}`);
    await tab.close();
  }
}
