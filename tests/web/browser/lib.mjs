// What the browser checks share (browser_test.mjs runs them, one file a
// concern): the page and the transcripts named on the command line, failing
// with a reason, the screens expected (the transcripts' outputs with the
// answers echoed where they were typed, as on any terminal) and the
// terminal's buffer read, waiting for a condition (a deadline, not a sleep),
// and the engines: Chromium and Firefox through puppeteer-core, WebKit's
// MiniBrowser through W3C WebDriver.
import { createHash } from "node:crypto";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";
import { startWebKit } from "./webdriver.mjs";

export const [pagePath, transcriptsPath, screenshotDir, ...named] = process.argv.slice(2);
export const engines = named.length ? named : ["chromium", "firefox", "webkit"];
export const { cardPrompt, trialPrompt, transcripts } = JSON.parse(readFileSync(transcriptsPath, "utf8"));
export const url = pathToFileURL(pagePath).href;
export const pageSource = readFileSync(pagePath, "utf8");

let failures = 0;
let engineName = "";
export function fail(what) {
  console.log(`FAIL (${engineName}): ${what}`);
  failures++;
}
// The engine the checks run in now, named in each failure, and how many failed.
export function checking(name) {
  engineName = name;
}
export const failed = () => failures;
export const sleep = (ms) => new Promise((wait) => setTimeout(wait, ms));

export function outputOf(name) {
  const transcript = transcripts.find((t) => t.name === name);
  if (!transcript)
    throw new Error(`no transcript "${name}"`);
  return transcript.output;
}

// Where the next prompt ends in `text`, or -1.
export function afterNextPrompt(text) {
  const ends = [cardPrompt, trialPrompt]
    .map((prompt) => { const at = text.indexOf(prompt); return at < 0 ? -1 : at + prompt.length; })
    .filter((end) => end >= 0);
  return ends.length ? Math.min(...ends) : -1;
}

// The output up to and including prompt number `count` (from 1).
export function upToPrompt(output, count) {
  let end = 0;
  for (let seen = 0; seen < count; seen++)
    end += afterNextPrompt(output.slice(end));
  return output.slice(0, end);
}

// What a terminal shows: the output with each answer echoed after the prompt
// (counted from 0) at which it was typed. The transcripts end their input at
// the last prompt, with a line feed; a page still waiting there shows none.
export function screenOf(output, answers, { inputEnded = false } = {}) {
  let rest = inputEnded ? output : output.replace(/\n$/, "");
  let screen = "";
  let prompts = 0;
  for (const { atPrompt, text } of answers) {
    for (; prompts <= atPrompt; prompts++) {
      const end = afterNextPrompt(rest);
      screen += rest.slice(0, end);
      rest = rest.slice(end);
    }
    screen += text;
  }
  return screen + rest;
}

export function linesOf(screen) {
  const lines = screen.split("\n").map((line) => line.trimEnd());
  while (lines.length && lines[lines.length - 1] === "")
    lines.pop();
  return lines;
}

// East Asian wide and full-width characters take two cells, as on the page.
export function cellsOf(character) {
  const c = character.codePointAt(0);
  const wide = (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf) ||
    (c >= 0xac00 && c <= 0xd7a3) || (c >= 0xf900 && c <= 0xfaff) ||
    (c >= 0xfe30 && c <= 0xfe4f) || (c >= 0xff00 && c <= 0xff60) ||
    (c >= 0xffe0 && c <= 0xffe6) || (c >= 0x1f300 && c <= 0x1f64f) ||
    (c >= 0x20000 && c <= 0x3fffd);
  return wide ? 2 : 1;
}

// The rows a line takes in `cols` columns: a wide character that does not
// fit at a row's end goes to the next one.
export function rowsTaken(line, cols) {
  let rows = 1;
  let column = 0;
  for (const character of line) {
    const cells = cellsOf(character);
    if (column + cells > cols) {
      rows++;
      column = 0;
    }
    column += cells;
  }
  return rows;
}

// In the page: the terminal's buffer as lines, each with the rows it takes
// (its wrapped rows joined again; the empty cell a wide character left at a
// row's end dropped), and where the view and the cursor are.
export function readBuffer() {
  const buffer = term.buffer.active;
  const lines = [];
  for (let y = 0; y < buffer.length; y++) {
    const line = buffer.getLine(y);
    const next = buffer.getLine(y + 1);
    let text = "";
    for (let x = 0; x < term.cols; x++) {
      const cell = line.getCell(x);
      if (cell.getWidth() === 0)
        continue; // the right half of a wide character
      const last = x === term.cols - 1;
      if (last && cell.getChars() === "" && next?.isWrapped && next.getCell(0).getWidth() === 2)
        continue;
      text += cell.getChars() || " ";
    }
    if (line.isWrapped && lines.length) {
      lines[lines.length - 1].text += text;
      lines[lines.length - 1].rows++;
    } else {
      lines.push({ text, rows: 1 });
    }
  }
  for (const line of lines)
    line.text = line.text.trimEnd();
  while (lines.length && lines[lines.length - 1].text === "")
    lines.pop();
  return { cols: term.cols, lines };
}

// In the page: what decides whether the session fits the window.
export function measureFit() {
  const root = document.documentElement;
  const screen = document.querySelector(".xterm-screen").getBoundingClientRect();
  const buffer = term.buffer.active;
  const cursor = document.querySelector(".xterm-helper-textarea").getBoundingClientRect();
  return {
    scrollWidth: root.scrollWidth, clientWidth: root.clientWidth,
    height: window.visualViewport ? visualViewport.height : innerHeight,
    screenRight: screen.right, screenBottom: screen.bottom,
    atBottom: buffer.viewportY === buffer.baseY, cursorY: buffer.cursorY, rows: term.rows,
    cursorBottom: cursor.bottom, cols: term.cols,
  };
}

export async function screenMatches(tab, screen) {
  const expected = linesOf(screen);
  const { cols, lines } = await tab.evaluate(readBuffer);
  const shown = lines.map((line) => line.text);
  const wrongWraps = lines.filter((line) => line.rows !== rowsTaken(line.text, cols));
  return { ok: JSON.stringify(shown) === JSON.stringify(expected) && !wrongWraps.length, shown, expected, wrongWraps, cols };
}

// Waits until the terminal shows exactly `screen`: the same lines, each
// wrapped as `cols` columns wrap it; a deadline, not a sleep.
export async function expectScreen(tab, screen, what, timeout = 15000) {
  const deadline = Date.now() + timeout;
  let result;
  do {
    result = await screenMatches(tab, screen);
    if (result.ok)
      return true;
    await sleep(100);
  } while (Date.now() < deadline);
  const { shown, expected, wrongWraps, cols } = result;
  const firstDiffering = shown.findIndex((line, i) => line !== expected[i]);
  fail(`${what} (${cols} columns): ` +
    (firstDiffering >= 0 || shown.length !== expected.length
      ? `the screen shows\n${shown.slice(-40).join("\n")}\n--- where it should show\n${expected.slice(-40).join("\n")}\n---` +
        ` (first difference at line ${firstDiffering})`
      : `lines wrapped into the wrong number of rows: ${JSON.stringify(wrongWraps.slice(0, 3))}`));
  return false;
}

// The session fits: no horizontal scrolling, the whole width of the terminal
// on the page, and the prompt (the cursor) in view.
export async function expectFits(tab, what) {
  const m = await tab.evaluate(measureFit);
  const problems = [];
  if (m.scrollWidth > m.clientWidth)
    problems.push(`the page scrolls sideways (${m.scrollWidth} px wide in ${m.clientWidth})`);
  if (m.screenRight > m.clientWidth + 0.5)
    problems.push(`the terminal reaches ${m.screenRight} px in ${m.clientWidth}`);
  if (!m.atBottom || m.cursorY >= m.rows)
    problems.push("the terminal is not scrolled to its prompt");
  if (m.screenBottom > m.height + 0.5)
    problems.push(`the terminal reaches ${m.screenBottom} px down in ${m.height}`);
  if (m.cols < 20)
    problems.push(`only ${m.cols} columns`);
  if (problems.length)
    fail(`${what}: ${problems.join("; ")}`);
  return m;
}

export async function waitFor(tab, fn, args, what, timeout = 15000) {
  const deadline = Date.now() + timeout;
  do {
    if (await tab.evaluate(fn, ...args))
      return true;
    await sleep(50);
  } while (Date.now() < deadline);
  fail(`${what}: timed out`);
  return false;
}

// In the page: how many prompts the terminal shows.
export function promptsShown(prompts) {
  const buffer = term.buffer.active;
  let text = "";
  for (let y = 0; y < buffer.length; y++)
    text += buffer.getLine(y).translateToString(true) + "\n";
  return prompts.reduce((n, p) => n + text.split(p).length - 1, 0);
}

export const waitForPrompts = (tab, count) =>
  waitFor(tab, `(prompts, count) => (${promptsShown})(prompts) >= count`, [[cardPrompt, trialPrompt], count],
    `prompt ${count}`);

// Types each answer once its prompt is on the screen; `type` types one
// answer's text, without its Enter.
export async function answer(tab, answers, type) {
  for (const { atPrompt, text } of answers) {
    await waitForPrompts(tab, atPrompt + 1);
    await type(text.replace(/\n$/, ""));
    await tab.press("Enter");
  }
}

export const statusText = (tab) => tab.evaluate(() => document.getElementById("status").textContent);

// In the page, after the page has loaded: the moment the first prompt shows.
export function firstPrompt(prompt) {
  return new Promise((shown) => {
    const look = () => {
      const rows = typeof term === "undefined" ? "" : term.buffer.active.getLine(1)?.translateToString() ?? "";
      if (rows.includes(prompt))
        shown(performance.now());
      else
        requestAnimationFrame(look);
    };
    look();
  });
}

// Chromium and Firefox, through puppeteer-core.
export async function puppeteerEngine(name) {
  const chromium = name === "chromium";
  const userDataDir = chromium ? (await import("node:fs")).mkdtempSync("/tmp/downunder-chromium-") : undefined;
  const browser = await puppeteer.launch(chromium ? {
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    userDataDir,
    args: ["--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--no-first-run"],
  } : {
    browser: "firefox",
    executablePath: process.env.FIREFOX || "/usr/bin/firefox-esr",
    headless: true,
  });
  const requests = [];
  return {
    name,
    requests,
    minimumWidth: 320,
    // A page, loaded; what it does then is the caller's.
    async openBare({ width = 1000, height = 720, touch = false, beforeLoad, javaScript = true, at = url, errorsExpected = false } = {}) {
      const page = await browser.newPage();
      await page.setViewport({ width, height, hasTouch: touch, isMobile: touch, deviceScaleFactor: touch ? 2 : 1 });
      if (!javaScript)
        await page.setJavaScriptEnabled(false);
      page.on("request", (request) => requests.push(request.url()));
      page.on("console", (message) => { // a refusal by the policy, among others
        if (message.type() === "error" && !refused(message.text()) && !errorsExpected)
          fail(`the page logged an error: ${message.text()}`);
      });
      page.on("pageerror", (error) => {
        if (!refused(error.message) && !errorsExpected) // Firefox reports the refusals asked for
          fail(`the page threw: ${error.message}`);
      });
      if (beforeLoad)
        await page.evaluateOnNewDocument(beforeLoad);
      await page.goto(at);
      return page;
    },
    // A page, its first prompt shown.
    async open(options = {}) {
      const page = await this.openBare(options);
      const tab = {
        page,
        // A function, or its source, called in the page with JSON arguments.
        evaluate: (fn, ...args) => page.evaluate(`(${fn}).apply(null, ${JSON.stringify(args)})`),
        type: (text) => page.keyboard.type(text),
        press: (key) => page.keyboard.press(key),
        async commit(text) {
          for (const character of text)
            await page.keyboard.sendCharacter(character); // as an input method commits
        },
        async withCtrl(key, { shift = false } = {}) {
          await page.keyboard.down("Control");
          if (shift)
            await page.keyboard.down("Shift");
          await page.keyboard.press(key);
          if (shift)
            await page.keyboard.up("Shift");
          await page.keyboard.up("Control");
        },
        setSize: (width, height) => page.setViewport({ width, height }),
        click: (selector) => page.click(selector),
        screenshot: (path) => page.screenshot({ path }),
        close: () => page.close(),
      };
      await waitForPrompts(tab, 1);
      return tab;
    },
    async close() {
      await browser.close();
      if (userDataDir)
        (await import("node:fs")).rmSync(userDataDir, { recursive: true, force: true });
    },
  };
}

// WebKit: its MiniBrowser through WebDriver (webdriver.mjs).
export async function webkitEngine() {
  const { call, session, evaluate, close } = await startWebKit();
  const keys = { Enter: "\uE007", Backspace: "\uE003", Tab: "\uE004", Control: "\uE009", Shift: "\uE008", Insert: "\uE016",
    Home: "\uE011", End: "\uE010", Delete: "\uE017", ArrowLeft: "\uE012", ArrowUp: "\uE013", ArrowRight: "\uE014", ArrowDown: "\uE015",
    Escape: "\uE00C", F3: "\uE033", F7: "\uE037" };
  const keyOf = (key) => keys[key] ?? (key.startsWith("Key") ? key.slice(3).toLowerCase() : key);
  const act = async (actions) => {
    await call("POST", session("/actions"), { actions: [{ type: "key", id: "keyboard", actions }] });
    await call("DELETE", session("/actions"));
  };
  const stroke = (key) => [{ type: "keyDown", value: key }, { type: "keyUp", value: key }];
  return {
    name: "webkit",
    requests: [],
    minimumWidth: 447, // MiniBrowser's narrowest window
    async open({ width = 1000, height = 720, at = url, bare = false } = {}) {
      await call("POST", session("/window/rect"), { width, height });
      await call("POST", session("/url"), { url: at });
      const tab = {
        evaluate,
        type: (text) => act([...text].flatMap(stroke)),
        press: (key) => act(stroke(keyOf(key))),
        commit: (text) => act([...text].flatMap(stroke)),
        async withCtrl(key, { shift = false } = {}) {
          const held = shift ? [keys.Control, keys.Shift] : [keys.Control];
          await act([...held.map((value) => ({ type: "keyDown", value })), ...stroke(keyOf(key)),
            ...held.reverse().map((value) => ({ type: "keyUp", value }))]);
        },
        setSize: (width, height) => call("POST", session("/window/rect"), { width, height }),
        async click(selector) {
          const element = await call("POST", session("/element"), { using: "css selector", value: selector });
          await call("POST", session(`/element/${Object.values(element)[0]}/click`), {});
        },
        async screenshot(path) {
          writeFileSync(path, Buffer.from(await call("GET", session("/screenshot")), "base64"));
        },
        close: async () => {},
      };
      if (!bare)
        await waitForPrompts(tab, 1);
      return tab;
    },
    close,
  };
}

// In the page: whether the policy is in force: a request to a host is refused.
export const refusedHost = "http://127.0.0.1:9/";
// A refusal that hostRefused or injectScript asks for.
export const refused = (text) => text.includes(refusedHost) || /inline script|script-src/i.test(text);

export const fullPass = "a full pass past the table's rows";
// The line the page shows when the program has ended, and the touch row's
// Ctrl+C once tapped.
export const endedLine = "［終了しました。Enter でもう一度］";
export const ctrlCAgain = "もう一度で終了";

// In the page: what the clipboard gets from the next copy.
// (WebKit under WebDriver fires no copy event, so the page writes the
// clipboard through navigator.clipboard: that counts as well.)
export function catchCopy() {
  window.copied = [];
  window.addEventListener("copy", (event) => window.copied.push(event.clipboardData.getData("text/plain")));
  if (navigator.clipboard) {
    const write = navigator.clipboard.writeText.bind(navigator.clipboard);
    navigator.clipboard.writeText = (text) => { window.copied.push(text); return write(text); };
  }
}

// Taps the button labelled `label`, on a touch screen.
export const tapper = (tab) => async (label) => {
  for (const button of await tab.page.$$("#keys button, #session button"))
    if ((await button.evaluate((e) => e.textContent)) === label)
      return button.tap();
  fail(`no touch key "${label}"`);
};

// In the page: whether every card of the rows on the screen is whole (each
// screen row of a deal row a run of whole five-column cards), and how many
// columns the fit gave up.
export function cardsWhole() {
  const buffer = term.buffer.active;
  const problems = [];
  const screen = document.querySelector(".xterm-screen").getBoundingClientRect();
  const viewport = document.querySelector(".xterm-viewport");
  const cell = screen.width / term.cols;
  // The terminal keeps room for its scrollbar, shown or not.
  const scrollbar = term._core?.viewport?.scrollBarWidth ?? viewport.offsetWidth - viewport.clientWidth;
  const room = document.getElementById("terminal").clientWidth - scrollbar;
  const givenUp = Math.floor((room - screen.width) / cell + 0.01);
  // The page's own card width, which its build read from the program.
  const width = kCardWidth;
  if (term.cols % width !== 0)
    problems.push(`${term.cols} columns, not a multiple of ${width}`);
  if (givenUp < 0 || givenUp > width - 1)
    problems.push(`${givenUp} columns left unused`);
  const rows = [];
  for (let y = 0; y < buffer.length;) {
    const parts = [buffer.getLine(y).translateToString(true)];
    for (y++; y < buffer.length && buffer.getLine(y).isWrapped; y++)
      parts.push(buffer.getLine(y).translateToString(true));
    const whole = parts.join("");
    if (!/^[ \d]+$/.test(whole) || !/\d/.test(whole))
      continue; // not a deal row
    rows.push(whole.length / width);
    const card = new RegExp(`.{${width}}`, "g");
    for (const part of parts)
      if (part.length % width !== 0 || !part.match(card).every((text) => /^ *[1-9]\d*$/.test(text)))
        problems.push(`a screen row ${JSON.stringify(part)} splits a card`);
  }
  return { cols: term.cols, givenUp, rows, problems: problems.slice(0, 5) };
}

// A `100 1` pass shows two rows of 100 whole cards.
export async function expectWholeCards(tab, what) {
  await waitFor(tab, () => /1回目:[\s\S]*m =\s*$/.test(Array.from({ length: term.buffer.active.length },
    (_, y) => term.buffer.active.getLine(y).translateToString(true)).join("\n")), [], `${what}: the pass`, 60000);
  const { cols, givenUp, rows, problems } = await tab.evaluate(cardsWhole);
  if (problems.length || JSON.stringify(rows) !== "[100,100]")
    fail(`${what} (${cols} columns): ${problems.join("; ")}; rows of ${JSON.stringify(rows)} cards`);
  return { cols, givenUp };
}

// What a tab typed after `before` at the card prompt shows: blanks to the
// next stop.
export function tabbedAfter(before) {
  const promptCells = [...cardPrompt].reduce((n, c) => n + cellsOf(c), 0);
  return before + " ".repeat(8 - ((promptCells + before.length) % 8));
}

// The page with its program's text changed by `edit`, its policy naming the
// changed scripts' hashes (unless `edit.sealed` is false, as when the page
// has been altered by someone else), as a file beside the screenshots.
export function pageVariant(name, edit) {
  const hash = (text) => `'sha256-${createHash("sha256").update(text, "utf8").digest("base64")}'`;
  let changed = pageSource.replace(/<script>([\s\S]*?)<\/script>/g, (whole, text) => `<script>${edit.script(text)}</script>`);
  const before = [...pageSource.matchAll(/<script>([\s\S]*?)<\/script>/g)].map(([, text]) => hash(text));
  const after = [...changed.matchAll(/<script>([\s\S]*?)<\/script>/g)].map(([, text]) => hash(text));
  if (edit.sealed !== false)
    before.forEach((old, i) => { changed = changed.replace(old, after[i]); });
  changed = edit.page(changed);
  const path = join(screenshotDir, `downunder-${name}.html`);
  writeFileSync(path, changed);
  return pathToFileURL(path).href;
}

// A page opened at `at` in any engine, not waiting for its first prompt.
export async function openBare(engine, at, options = {}) {
  if (engine.name === "webkit")
    return engine.open({ ...options, at, bare: true });
  const page = await engine.openBare({ ...options, at, errorsExpected: true });
  return { page, evaluate: (fn, ...args) => page.evaluate(`(${fn}).apply(null, ${JSON.stringify(args)})`), close: () => page.close() };
}

// In the page: the session's text file, as the next save makes it, is kept
// in window.saved (read with savedText) instead of downloaded.
export function catchSave() {
  window.saved = [];
  const create = URL.createObjectURL;
  URL.createObjectURL = (blob) => { window.saved.push(blob); return create(blob); };
  HTMLAnchorElement.prototype.click = function () {};
}
export const savedText = () => window.saved.length ? window.saved[window.saved.length - 1].text() : null;

// Where two texts part: the line, and a few lines of each from there.
export function whereTextsPart(got, expected) {
  const a = (got ?? "").split("\n");
  const b = expected.split("\n");
  let i = 0;
  while (i < a.length && i < b.length && a[i] === b[i])
    i++;
  const around = (lines) => JSON.stringify(lines.slice(i, i + 3).map((line) => line.slice(0, 120)));
  return `${a.length} lines, not ${b.length}; they part at line ${i + 1}: ${around(a)} where it should be ${around(b)}`;
}
