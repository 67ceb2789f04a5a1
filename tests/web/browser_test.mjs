// Opens downunder.html from disk in the three browser engines (Chromium and
// Firefox through puppeteer-core, WebKit's MiniBrowser through W3C WebDriver)
// and uses it as a person would: types, commits full-width text as an input
// method does, pastes, erases, presses Ctrl+C and Ctrl+D, at widths from a
// phone's up. The screens expected are the transcripts' own outputs
// (export_transcripts), with the answers echoed where they were typed, as on
// any terminal, read from the terminal's buffer: line for line where the
// width allows, and wrapped where it does not, card for card.
//
//   node browser_test.mjs PAGE TRANSCRIPTS.json SCREENSHOT_DIR [ENGINE...]
//
// ENGINE is chromium, firefox or webkit; all three unless named.
import { spawn } from "node:child_process";
import { createHash } from "node:crypto";
import { readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

const [pagePath, transcriptsPath, screenshotDir, ...named] = process.argv.slice(2);
const engines = named.length ? named : ["chromium", "firefox", "webkit"];
const { cardPrompt, trialPrompt, transcripts } = JSON.parse(readFileSync(transcriptsPath, "utf8"));
const url = pathToFileURL(pagePath).href;
const pageSource = readFileSync(pagePath, "utf8");

let failures = 0;
let engineName = "";
function fail(what) {
  console.log(`FAIL (${engineName}): ${what}`);
  failures++;
}
const sleep = (ms) => new Promise((wait) => setTimeout(wait, ms));

function outputOf(name) {
  const transcript = transcripts.find((t) => t.name === name);
  if (!transcript)
    throw new Error(`no transcript "${name}"`);
  return transcript.output;
}

// Where the next prompt ends in `text`, or -1.
function afterNextPrompt(text) {
  const ends = [cardPrompt, trialPrompt]
    .map((prompt) => { const at = text.indexOf(prompt); return at < 0 ? -1 : at + prompt.length; })
    .filter((end) => end >= 0);
  return ends.length ? Math.min(...ends) : -1;
}

// The output up to and including prompt number `count` (from 1).
function upToPrompt(output, count) {
  let end = 0;
  for (let seen = 0; seen < count; seen++)
    end += afterNextPrompt(output.slice(end));
  return output.slice(0, end);
}

// What a terminal shows: the output with each answer echoed after the prompt
// (counted from 0) at which it was typed. The transcripts end their input at
// the last prompt, with a line feed; a page still waiting there shows none.
function screenOf(output, answers, { inputEnded = false } = {}) {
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

function linesOf(screen) {
  const lines = screen.split("\n").map((line) => line.trimEnd());
  while (lines.length && lines[lines.length - 1] === "")
    lines.pop();
  return lines;
}

// East Asian wide and full-width characters take two cells, as on the page.
function cellsOf(character) {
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
function rowsTaken(line, cols) {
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
function readBuffer() {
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
function measureFit() {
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

async function screenMatches(tab, screen) {
  const expected = linesOf(screen);
  const { cols, lines } = await tab.evaluate(readBuffer);
  const shown = lines.map((line) => line.text);
  const wrongWraps = lines.filter((line) => line.rows !== rowsTaken(line.text, cols));
  return { ok: JSON.stringify(shown) === JSON.stringify(expected) && !wrongWraps.length, shown, expected, wrongWraps, cols };
}

// Waits until the terminal shows exactly `screen`: the same lines, each
// wrapped as `cols` columns wrap it; a deadline, not a sleep.
async function expectScreen(tab, screen, what, timeout = 15000) {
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
async function expectFits(tab, what) {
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

async function waitFor(tab, fn, args, what, timeout = 15000) {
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
function promptsShown(prompts) {
  const buffer = term.buffer.active;
  let text = "";
  for (let y = 0; y < buffer.length; y++)
    text += buffer.getLine(y).translateToString(true) + "\n";
  return prompts.reduce((n, p) => n + text.split(p).length - 1, 0);
}

const waitForPrompts = (tab, count) =>
  waitFor(tab, `(prompts, count) => (${promptsShown})(prompts) >= count`, [[cardPrompt, trialPrompt], count],
    `prompt ${count}`);

// Types each answer once its prompt is on the screen; `type` types one
// answer's text, without its Enter.
async function answer(tab, answers, type) {
  for (const { atPrompt, text } of answers) {
    await waitForPrompts(tab, atPrompt + 1);
    await type(text.replace(/\n$/, ""));
    await tab.press("Enter");
  }
}

const statusText = (tab) => tab.evaluate(() => document.getElementById("status").textContent);

// In the page, after the page has loaded: the moment the first prompt shows.
function firstPrompt(prompt) {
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
async function puppeteerEngine(name) {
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

// WebKit: WebKitWebDriver starts its MiniBrowser under Xvfb (it has no
// headless mode); W3C WebDriver is a few HTTP calls.
async function webkitEngine() {
  const port = await new Promise((found) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => { const { port } = server.address(); server.close(() => found(port)); });
  });
  const driver = spawn("xvfb-run", ["-a", "-s", "-screen 0 1600x1200x24", "WebKitWebDriver", `--port=${port}`],
    { detached: true, stdio: ["ignore", "ignore", "inherit"] });
  const base = `http://127.0.0.1:${port}`;
  async function call(method, path, body) {
    const response = await fetch(base + path, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const { value } = await response.json();
    if (value?.error)
      throw new Error(`WebDriver ${method} ${path}: ${value.error}: ${value.message}`);
    return value;
  }
  for (let tries = 0; ; tries++) {
    try {
      if ((await call("GET", "/status")).ready)
        break;
    } catch (error) {
      if (tries > 100)
        throw error;
    }
    await sleep(100);
  }
  const { sessionId } = await call("POST", "/session", {
    capabilities: {
      alwaysMatch: {
        "webkitgtk:browserOptions": {
          binary: process.env.WEBKIT_MINIBROWSER || "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
          args: ["--automation"],
        },
      },
    },
  });
  const session = (path) => `/session/${sessionId}${path}`;
  const keys = { Enter: "\uE007", Backspace: "\uE003", Tab: "\uE004", Control: "\uE009", Shift: "\uE008", Insert: "\uE016",
    Home: "\uE011", End: "\uE010", Delete: "\uE017", ArrowLeft: "\uE012", ArrowUp: "\uE013", ArrowRight: "\uE014", ArrowDown: "\uE015" };
  const keyOf = (key) => keys[key] ?? (key.startsWith("Key") ? key.slice(3).toLowerCase() : key);
  const act = async (actions) => {
    await call("POST", session("/actions"), { actions: [{ type: "key", id: "keyboard", actions }] });
    await call("DELETE", session("/actions"));
  };
  const stroke = (key) => [{ type: "keyDown", value: key }, { type: "keyUp", value: key }];
  async function evaluate(fn, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve((${fn}).apply(null, Array.prototype.slice.call(arguments, 0, -1)))
        .then((value) => done({ value }), (error) => done({ error: String(error) }));`;
    const result = await call("POST", session("/execute/async"), { script, args });
    if (result?.error)
      throw new Error(`in the page: ${result.error}`);
    return result?.value;
  }
  return {
    name: "webkit",
    requests: [],
    minimumWidth: 447, // MiniBrowser's narrowest window
    async open({ width = 1000, height = 720 } = {}) {
      await call("POST", session("/window/rect"), { width, height });
      await call("POST", session("/url"), { url });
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
      await waitForPrompts(tab, 1);
      return tab;
    },
    async close() {
      await call("DELETE", session("")).catch(() => {});
      try {
        process.kill(-driver.pid);
      } catch {
        // already gone
      }
    },
  };
}

// The Content-Security-Policy the page carries: nothing from anywhere; of
// scripts, its own inline ones alone, each named by its hash, and its
// WebAssembly; inline styles, data: images, and data: connections at most.
function checkPolicy() {
  const tag = pageSource.match(/<meta http-equiv="Content-Security-Policy" content="([^"]*)">/);
  if (!tag)
    return fail("the page carries no Content-Security-Policy");
  const directives = new Map(tag[1].split(";").map((d) => d.trim().split(/\s+/)).filter((d) => d[0])
    .map(([name, ...sources]) => [name, sources]));
  const scripts = [...pageSource.matchAll(/<script>([\s\S]*?)<\/script>/g)]
    .map(([, text]) => `'sha256-${createHash("sha256").update(text, "utf8").digest("base64")}'`);
  const allowed = {
    "default-src": ["'none'"],
    "script-src": [...scripts, "'wasm-unsafe-eval'"],
    "style-src": ["'unsafe-inline'"],
    "img-src": ["data:"],
    "connect-src": ["data:"],
    "form-action": ["'none'"],
    "base-uri": ["'none'"],
  };
  for (const name of ["form-action", "base-uri"])
    if (JSON.stringify(directives.get(name)) !== JSON.stringify(["'none'"]))
      fail(`the policy's ${name} is ${directives.get(name)}, not 'none'`);
  if (JSON.stringify(directives.get("default-src")) !== JSON.stringify(["'none'"]))
    fail(`the policy's default-src is ${directives.get("default-src")}, not 'none'`);
  for (const [name, sources] of directives) {
    const wrong = sources.filter((source) => !(allowed[name] ?? []).includes(source));
    if (wrong.length)
      fail(`the policy allows ${wrong.join(" ")} in ${name}`);
  }
  const unnamed = scripts.filter((hash) => !(directives.get("script-src") ?? []).includes(hash));
  if (scripts.length < 3 || unnamed.length)
    fail(`of the page's ${scripts.length} scripts, the policy does not name ${unnamed.length}`);
  if (tag.index > pageSource.indexOf("<script") || tag.index > pageSource.indexOf("<style"))
    fail("the policy comes after a script or a style");
}

// In the page: whether the policy is in force: a request to a host is refused.
const refusedHost = "http://127.0.0.1:9/";
// A refusal that hostRefused or injectScript asks for.
const refused = (text) => text.includes(refusedHost) || /inline script|script-src/i.test(text);
function hostRefused(host) {
  return new Promise((answered) => {
    document.addEventListener("securitypolicyviolation", (event) => answered(event.effectiveDirective || event.violatedDirective));
    fetch(host).catch(() => {});
    setTimeout(() => answered(null), 3000);
  });
}

// In the page: whether an inline script that is not the page's own runs.
function injectScript() {
  window.injected = false;
  const script = document.createElement("script");
  script.textContent = "window.injected = true;";
  document.body.append(script);
  return new Promise((ran) => setTimeout(() => ran(window.injected), 200));
}

const fullPass = "a full pass past the table's rows";
// The line the page shows when the program has ended, and the touch row's
// Ctrl+C once tapped.
const endedLine = "［終了しました。Enter でもう一度］";
const ctrlCAgain = "もう一度で終了";

// What every engine does: the dialogue, typed and from an input method, a
// refusal, the policy, the widths, a 100-card pass wrapped and reflowed, and
// its time to the first prompt.
async function commonChecks(engine) {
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

  {
    const tab = await engine.open();
    const directive = await tab.evaluate(hostRefused, refusedHost);
    if (directive !== "connect-src")
      fail(`a request to a host is not refused by the page's policy (${directive})`);
    if (await tab.evaluate(injectScript))
      fail("an inline script put into the page ran");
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

// In the page: what the clipboard gets from the next copy.
// (WebKit under WebDriver fires no copy event, so the page writes the
// clipboard through navigator.clipboard: that counts as well.)
function catchCopy() {
  window.copied = [];
  window.addEventListener("copy", (event) => window.copied.push(event.clipboardData.getData("text/plain")));
  if (navigator.clipboard) {
    const write = navigator.clipboard.writeText.bind(navigator.clipboard);
    navigator.clipboard.writeText = (text) => { window.copied.push(text); return write(text); };
  }
}

// Taps the button labelled `label`, on a touch screen.
const tapper = (tab) => async (label) => {
  for (const button of await tab.page.$$("#keys button, #session button"))
    if ((await button.evaluate((e) => e.textContent)) === label)
      return button.tap();
  fail(`no touch key "${label}"`);
};

// Chromium alone: the devices, the accessibility tree, the keys, the touch
// row, input-method composition, and a browser without WebAssembly.
async function chromiumChecks(engine) {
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

  // Every width from a phone's up: no sideways scrolling, the prompt in view.
  {
    const tab = await engine.open({ width: 320, height: 568 });
    for (let width = 320; width <= 1400; width += 37) {
      await tab.setSize(width, 568);
      await sleep(100);
      await expectFits(tab, `at ${width} px`);
    }
    await tab.close();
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

  // Backspace, over a full-width digit and across a typed line that has
  // wrapped on a phone.
  {
    const tab = await engine.open();
    await tab.commit("５０");
    await tab.press("Backspace");
    await tab.press("Enter");
    const answers = [{ atPrompt: 0, text: "５\n" }, { atPrompt: 1, text: "２\n" }];
    await answer(tab, answers.slice(1), tab.commit);
    await expectScreen(tab, screenOf(outputOf("five cards"), answers), "Backspace over a full-width digit");
    await tab.close();
  }
  for (const [typed, erased] of [["5" + "0".repeat(60), 60], ["5" + "０".repeat(30), 30], ["5" + " ".repeat(50), 50]]) {
    const tab = await engine.open({ width: 320, height: 568, touch: true });
    await tab.commit(typed);
    await expectFits(tab, "a typed line wrapped on a phone");
    for (let i = 0; i < erased; i++)
      await tab.press("Backspace");
    await tab.press("Enter");
    const answers = [{ atPrompt: 0, text: "5\n" }, { atPrompt: 1, text: "2\n" }];
    await answer(tab, answers.slice(1), tab.type);
    await expectScreen(tab, screenOf(outputOf("five cards"), answers),
      `Backspace across a wrapped line of ${JSON.stringify(typed.slice(0, 3))}...`);
    await tab.close();
  }

  // Tab, typed and pasted, is a separator, shown as blanks to the next tab stop.
  {
    const promptCells = [...cardPrompt].reduce((n, c) => n + cellsOf(c), 0);
    const tabbed = "5" + " ".repeat(8 - ((promptCells + 1) % 8)) + "2\n";
    const tab = await engine.open();
    await tab.type("5");
    await tab.press("Tab");
    await tab.type("2");
    await tab.press("Enter");
    await expectScreen(tab, screenOf(outputOf("both numbers on one line"), [{ atPrompt: 0, text: tabbed }]), "5<Tab>2 typed");
    await tab.close();
  }
  const paste = (text) => {
    const data = new DataTransfer();
    data.setData("text/plain", text);
    document.querySelector(".xterm-helper-textarea")
      .dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
  };
  {
    const tab = await engine.open();
    await tab.evaluate(paste, "5\t2\n");
    const promptCells = [...cardPrompt].reduce((n, c) => n + cellsOf(c), 0);
    const tabbed = "5" + " ".repeat(8 - ((promptCells + 1) % 8)) + "2\n";
    await expectScreen(tab, screenOf(outputOf("both numbers on one line"), [{ atPrompt: 0, text: tabbed }]), "5<Tab>2 pasted");
    await tab.close();
  }
  {
    const tab = await engine.open();
    const pasted = "3 1\n5 0\n";
    await tab.evaluate(paste, pasted);
    await expectScreen(tab, screenOf(outputOf("two passes typed ahead"), [{ atPrompt: 0, text: pasted }]), "a paste of two lines");
    await tab.close();
  }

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

  // Text being composed is shown underlined, and counts once committed.
  {
    const tab = await engine.open();
    const cdp = await tab.page.createCDPSession();
    await cdp.send("Input.imeSetComposition", { text: "５", selectionStart: 1, selectionEnd: 1 });
    await sleep(100);
    const shown = await tab.evaluate(() => {
      const view = document.querySelector(".composition-view");
      return { active: view.classList.contains("active"), text: view.textContent,
        line: getComputedStyle(view).textDecorationLine };
    });
    if (!shown.active || shown.text !== "５" || shown.line !== "underline")
      fail(`text being composed is shown as ${JSON.stringify(shown)}, not underlined`);
    await cdp.send("Input.insertText", { text: "５" });
    await tab.press("Enter");
    const answers = [{ atPrompt: 0, text: "５\n" }, { atPrompt: 1, text: "２\n" }];
    await answer(tab, answers.slice(1), tab.commit);
    await expectScreen(tab, screenOf(outputOf("five cards"), answers), "a composed ５, committed");
    await tab.close();
  }

  // Without WebAssembly, the page says so, in Japanese; without JavaScript, too.
  {
    const page = await engine.openBare({ beforeLoad: () => { delete window.WebAssembly; } });
    await sleep(500);
    const said = await page.evaluate(() => ({ status: document.getElementById("status").textContent,
      terminalHidden: document.getElementById("terminal").hidden }));
    if (!said.status.includes("WebAssembly") || !said.terminalHidden)
      fail(`without WebAssembly the page shows ${JSON.stringify(said)}`);
    await page.close();
  }
  {
    const page = await engine.openBare({ javaScript: false });
    const shown = await page.$eval("body", (body) => body.innerText);
    if (!/JavaScript.*有効/.test(shown))
      fail(`without JavaScript the page shows ${JSON.stringify(shown)}`);
    await page.close();
  }
}

// In the page: whether every card of the rows on the screen is whole (each
// screen row of a deal row a run of whole five-column cards), and how many
// columns the fit gave up.
function cardsWhole() {
  const buffer = term.buffer.active;
  const problems = [];
  const screen = document.querySelector(".xterm-screen").getBoundingClientRect();
  const viewport = document.querySelector(".xterm-viewport");
  const cell = screen.width / term.cols;
  // The terminal keeps room for its scrollbar, shown or not.
  const scrollbar = term._core?.viewport?.scrollBarWidth ?? viewport.offsetWidth - viewport.clientWidth;
  const room = document.getElementById("terminal").clientWidth - scrollbar;
  const givenUp = Math.floor((room - screen.width) / cell + 0.01);
  if (term.cols % 5 !== 0)
    problems.push(`${term.cols} columns, not a multiple of 5`);
  if (givenUp < 0 || givenUp > 4)
    problems.push(`${givenUp} columns left unused`);
  const rows = [];
  for (let y = 0; y < buffer.length;) {
    const parts = [buffer.getLine(y).translateToString(true)];
    for (y++; y < buffer.length && buffer.getLine(y).isWrapped; y++)
      parts.push(buffer.getLine(y).translateToString(true));
    const whole = parts.join("");
    if (!/^[ \d]+$/.test(whole) || !/\d/.test(whole))
      continue; // not a deal row
    rows.push(whole.length / 5);
    for (const part of parts)
      if (part.length % 5 !== 0 || !part.match(/.{5}/g).every((card) => /^ *[1-9]\d*$/.test(card)))
        problems.push(`a screen row ${JSON.stringify(part)} splits a card`);
  }
  return { cols: term.cols, givenUp, rows, problems: problems.slice(0, 5) };
}

// A `100 1` pass shows two rows of 100 whole cards.
async function expectWholeCards(tab, what) {
  await waitFor(tab, () => /1回目:[\s\S]*m =\s*$/.test(Array.from({ length: term.buffer.active.length },
    (_, y) => term.buffer.active.getLine(y).translateToString(true)).join("\n")), [], `${what}: the pass`, 60000);
  const { cols, givenUp, rows, problems } = await tab.evaluate(cardsWhole);
  if (problems.length || JSON.stringify(rows) !== "[100,100]")
    fail(`${what} (${cols} columns): ${problems.join("; ")}; rows of ${JSON.stringify(rows)} cards`);
  return { cols, givenUp };
}

// In the page: the time from `typed` to the prompt after the pass it asks
// for, and then the time xterm.js alone takes to write the same bytes in a
// terminal of the same size and options, in one write and in the chunks the
// page wrote, each awaited: the page's cost against the terminal's own.
async function passAgainstXterm(typed, prompt) {
  const chunks = [];
  const write = term.write.bind(term);
  term.write = (data, done) => {
    chunks.push(typeof data === "string" ? new TextEncoder().encode(data) : data.slice());
    return write(data, done);
  };
  const frame = () => new Promise((drawn) => requestAnimationFrame(() => drawn()));
  const lastLine = () => {
    const buffer = term.buffer.active;
    return buffer.getLine(buffer.baseY + buffer.cursorY).translateToString(true).trimEnd();
  };
  const start = performance.now();
  await new Promise((shown) => {
    const watch = term.onWriteParsed(() => {
      if (lastLine() === prompt.trimEnd() && term.buffer.active.baseY > 0) {
        watch.dispose();
        shown();
      }
    });
    term.input(typed);
  });
  await frame();
  const page = performance.now() - start;
  term.write = write;

  const bytes = new Uint8Array(chunks.reduce((n, chunk) => n + chunk.length, 0));
  chunks.reduce((at, chunk) => { bytes.set(chunk, at); return at + chunk.length; }, 0);
  const box = document.getElementById("terminal").getBoundingClientRect();
  const options = ["convertEol", "cursorBlink", "scrollback", "fontSize", "screenReaderMode", "fontFamily"];
  async function alone(writes) {
    const element = document.createElement("div");
    element.style.cssText = `position: fixed; left: ${box.left}px; top: ${box.top}px; width: ${box.width}px; height: ${box.height}px`;
    document.body.append(element);
    const terminal = new Terminal(Object.fromEntries(options.map((name) => [name, term.options[name]])));
    terminal.open(element);
    terminal.resize(term.cols, term.rows);
    await frame();
    const start = performance.now();
    for (const data of writes)
      await new Promise((written) => terminal.write(data, written));
    await frame();
    const time = performance.now() - start;
    terminal.dispose();
    element.remove();
    return time;
  }
  return { page, xterm: await alone([bytes]), chunked: await alone(chunks), bytes: bytes.length, chunks: chunks.length };
}

// What every engine does with the session: whole cards at three widths, a
// fresh run after Ctrl+C with the earlier session kept above it, the copy of
// the whole session, and the page's cost for a 1 MB pass against xterm.js's.
async function sessionChecks(engine) {
  for (const width of [engine.minimumWidth, 600, 1000]) {
    const tab = await engine.open({ width, height: 700 });
    await tab.type("100 1");
    await tab.press("Enter");
    await expectWholeCards(tab, `a 100-card pass at ${width} px`);
    await tab.close();
  }

  {
    const tab = await engine.open();
    await tab.evaluate(catchCopy);
    const answers = [{ atPrompt: 0, text: "5\n" }, { atPrompt: 1, text: "2\n" }];
    await answer(tab, answers, tab.type);
    await waitForPrompts(tab, 3);
    await tab.withCtrl("KeyC");
    const before = screenOf(upToPrompt(outputOf("five cards"), 3), answers) + "^C\n" + endedLine + "\n";
    await expectScreen(tab, before, "Ctrl+C after a pass");
    await tab.press("Enter");
    await waitForPrompts(tab, 4);
    const again = [{ atPrompt: 3, text: "5\n" }, { atPrompt: 4, text: "2\n" }];
    await answer(tab, again, tab.type);
    const screen = before + screenOf(outputOf("five cards"), answers);
    await expectScreen(tab, screen, "Enter after Ctrl+C: a fresh run below the session");
    await tab.click("#copy-all");
    const copied = await tab.evaluate(() => window.copied);
    const session = linesOf(screen).join("\n") + "\n";
    if (JSON.stringify(copied) !== JSON.stringify([session]))
      fail(`すべてコピー after a restart gave ${JSON.stringify(copied)}, not ${JSON.stringify([session])}`);
    await tab.close();
  }

  // The cost: a 1 MB pass (100 cards, 2000 times) against xterm.js writing
  // the same bytes, the median of three (not a check).
  const runs = [];
  for (let i = 0; i < 3; i++) {
    const tab = await engine.open();
    runs.push(await tab.evaluate(passAgainstXterm, "100 2000\r", cardPrompt));
    await tab.close();
  }
  const times = (key) => runs.map((run) => Math.round(run[key])).join(", ");
  const ratio = (key) => {
    const ratios = runs.map((run) => run.page / run[key]).sort((a, b) => a - b);
    return `ratio ${ratios[1].toFixed(2)} (${ratios[0].toFixed(2)} to ${ratios[2].toFixed(2)})`;
  };
  console.log(`${engine.name}: a ${(runs[0].bytes / 1e6).toFixed(2)} MB pass took ${times("page")} ms;` +
    ` xterm.js alone, the same bytes in one write: ${times("xterm")} ms, ${ratio("xterm")};` +
    ` in the page's ${runs[0].chunks} writes, each awaited: ${times("chunked")} ms, ${ratio("chunked")}`);
}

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

// In the page: which directive refuses a form sent, and a <base> put in.
function formAndBaseRefused(host) {
  const refusals = [];
  document.addEventListener("securitypolicyviolation", (event) => refusals.push(event.effectiveDirective));
  const base = document.createElement("base");
  base.href = host;
  document.head.append(base);
  const form = document.createElement("form");
  form.action = host;
  document.body.append(form);
  form.requestSubmit();
  return new Promise((answered) => setTimeout(() => answered(refusals.sort()), 500));
}

// In the page: how many times xterm.js parsed output until `count` passes'
// answers to a paste of them were all shown.
function parsesForPaste(text, count, trialHeading) {
  let parses = 0;
  return new Promise((shown) => {
    const watch = term.onWriteParsed(() => {
      parses++;
      const buffer = term.buffer.active;
      let headings = 0;
      for (let y = 0; y < buffer.length; y++)
        headings += buffer.getLine(y).translateToString(true) === trialHeading ? 1 : 0;
      if (headings >= count) {
        watch.dispose();
        shown(parses);
      }
    });
    const data = new DataTransfer();
    data.setData("text/plain", text);
    document.querySelector(".xterm-helper-textarea")
      .dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
  });
}

// Chromium alone: whole cards on every device and at every turn, the session
// kept beyond the scrollback and saved as a file, the guarded Ctrl+C, the
// question before a session is thrown away, a paste answered at once, and
// the page's looks and policy.
async function chromiumSessionChecks(engine) {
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
  {
    const tab = await engine.open({ width: 1366, height: 700 });
    await tab.type("100 1");
    await tab.press("Enter");
    for (let width = 1366; width >= 320; width -= 53) {
      await tab.setSize(width, 700);
      await sleep(100);
      await expectWholeCards(tab, `a window resized to ${width} px`);
    }
    await tab.close();
  }

  // `100 2000` on a phone takes far more rows than the scrollback holds:
  // すべてコピー and the saved file hold every trial all the same.
  {
    const tab = await engine.open({ width: 320, height: 568, touch: true });
    await tab.evaluate(catchCopy);
    await tab.type("100 2000");
    await tab.press("Enter");
    await waitFor(tab, () => /2000回目:/.test(Array.from({ length: 100 }, (_, i) =>
      term.buffer.active.getLine(term.buffer.active.length - 1 - i)?.translateToString(true)).join("\n")),
    [], "the 2000th trial", 120000);
    await waitFor(tab, (prompt) => {
      const buffer = term.buffer.active;
      return buffer.getLine(buffer.baseY + buffer.cursorY).translateToString(true).trimEnd() === prompt;
    }, [cardPrompt.trimEnd()], "the prompt after 2000 trials", 60000);
    if (await tab.evaluate((hint) => term.buffer.active.getLine(0).translateToString(true) === hint, "Ctrl+Cで終了します"))
      fail("a 2000-trial pass at 320 px left the scrollback whole: the test proves nothing");
    await tab.page.tap("#copy-all");
    const [copied] = await tab.evaluate(() => window.copied);
    const lines = (copied ?? "").split("\n");
    const headings = lines.filter((line) => /^\d+回目:$/.test(line)).map((line) => parseInt(line, 10));
    const rows = lines.filter((line) => /^[ \d]+$/.test(line) && line.trim());
    const problems = [];
    if (lines[0] !== "Ctrl+Cで終了します" || !lines[1].startsWith(cardPrompt + "100 2000"))
      problems.push(`it starts ${JSON.stringify(lines.slice(0, 2))}`);
    if (headings.length !== 2000 || headings.some((n, i) => n !== i + 1))
      problems.push(`it holds ${headings.length} trial headings`);
    if (rows.length !== 2001 || rows.some((row) => row.length !== 500))
      problems.push(`it holds ${rows.length} rows, not 2001 of 100 cards`);
    if (!copied?.endsWith("\n" + cardPrompt.trimEnd() + "\n"))
      problems.push(`it ends ${JSON.stringify(copied?.slice(-40))}`);
    if (problems.length)
      fail(`すべてコピー after a 2000-trial pass: ${problems.join("; ")}`);

    const downloads = (await import("node:fs")).mkdtempSync("/tmp/downunder-downloads-");
    const cdp = await tab.page.browser().target().createCDPSession();
    await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads, eventsEnabled: true });
    const { readdirSync, rmSync } = await import("node:fs");
    await tab.page.tap("#save-all");
    let saved = [];
    for (const deadline = Date.now() + 15000; Date.now() < deadline && !saved.length; await sleep(100))
      saved = readdirSync(downloads).filter((name) => !name.endsWith(".crdownload"));
    if (saved.length !== 1 || !/^downunder-\d{8}-\d{6}\.txt$/.test(saved[0]))
      fail(`保存 saved ${JSON.stringify(saved)}, not one downunder-DATE-TIME.txt`);
    else if (readFileSync(join(downloads, saved[0]), "utf8") !== copied)
      fail("the saved session is not what すべてコピー copied");
    rmSync(downloads, { recursive: true, force: true });
    await tab.close();
  }

  // On a touch screen one tap on Ctrl+C only asks for another; it passes,
  // and the program goes on. Two end it, and the button starts it again.
  {
    const tab = await engine.open({ width: 320, height: 568, touch: true });
    const tap = tapper(tab);
    await tap("Ctrl+C");
    await sleep(3500); // past the second tap's time
    await tab.commit("5");
    await tab.press("Enter");
    await waitForPrompts(tab, 2);
    await tap("Ctrl+C");
    await tap(ctrlCAgain);
    const answers = [{ atPrompt: 0, text: "5\n" }];
    const ended = screenOf(upToPrompt(outputOf("five cards"), 2), answers) + "^C\n" + endedLine + "\n";
    await expectScreen(tab, ended, "Ctrl+C tapped once, let go, then tapped twice");
    if (await tab.evaluate(() => document.getElementById("restart").hidden))
      fail("no restart button once the program has ended");
    await tap("もう一度始める");
    await waitForPrompts(tab, 3);
    await expectScreen(tab, ended + upToPrompt(outputOf("five cards"), 1), "the restart button");
    if (await tab.evaluate(() => document.getElementById("keys").hidden || !document.getElementById("restart").hidden))
      fail("after a restart the touch row is gone or the restart button is still there");
    await tab.close();
  }

  // Closing asks once something has been typed, and not before.
  for (const typed of [false, true]) {
    const tab = await engine.open();
    if (typed) {
      await tab.type("5");
      await tab.press("Enter");
      await waitForPrompts(tab, 2);
    }
    const asked = [];
    tab.page.on("dialog", (dialog) => { asked.push(dialog.type()); dialog.dismiss(); });
    await tab.page.close({ runBeforeUnload: true });
    await sleep(500);
    if (JSON.stringify(asked) !== JSON.stringify(typed ? ["beforeunload"] : []) || tab.page.isClosed() !== !typed)
      fail(`closing the page ${typed ? "after" : "before"} typing asked ${JSON.stringify(asked)}`);
    if (!tab.page.isClosed())
      await tab.page.close();
  }

  // A paste of 30 answers is answered in a few of xterm.js's parses, not one
  // or more an answer.
  {
    const tab = await engine.open();
    const parses = await tab.evaluate(parsesForPaste, "5 1\n".repeat(30), 30, "1回目:");
    if (parses > 10)
      fail(`30 pasted answers took ${parses} parses: each waited for the terminal`);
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

// ---- The line editor ----

// What a tab typed after `before` at the card prompt shows: blanks to the
// next stop.
function tabbedAfter(before) {
  const promptCells = [...cardPrompt].reduce((n, c) => n + cellsOf(c), 0);
  return before + " ".repeat(8 - ((promptCells + before.length) % 8));
}

// Every engine: ↑ recalls the line typed before, ↓ goes back to the line
// being typed, and the recalled line is edited in place before it is sent.
async function historyChecks(engine) {
  const tab = await engine.open();
  await tab.type("3 1");
  await tab.press("Enter");
  await waitForPrompts(tab, 3);
  for (const key of ["ArrowUp", "ArrowUp", "ArrowDown", "ArrowUp", "Home", "ArrowRight", "Backspace"])
    await tab.press(key);
  await tab.type("5");
  await tab.press("End");
  await tab.press("Backspace");
  await tab.type("0");
  await tab.press("Enter");
  const answers = [{ atPrompt: 0, text: "3 1\n" }, { atPrompt: 2, text: "5 0\n" }];
  await expectScreen(tab, screenOf(outputOf("two passes typed ahead"), answers), "3 1, then ↑ edited into 5 0");
  await tab.close();
}

// Chromium: the keys of a console's line editor, each case a line edited
// into the answer the program then gets as typed. Steps: text to type, text
// an input method commits ({ commit }), or a key, with Ctrl ({ ctrl }).
const editorCases = [
  { name: "Ctrl+K and Ctrl+U", transcript: "both numbers on one line", answer: "5 2",
    steps: ["99 5 2x", "ArrowLeft", { ctrl: "KeyK" }, "ArrowLeft", "ArrowLeft", "ArrowLeft", { ctrl: "KeyU" }] },
  { name: "Backspace over e and a combining acute, ❤ and its variation selector, か and its voicing mark",
    transcript: "both numbers on one line", answer: "5 2",
    steps: [{ commit: "5e\u0301" }, "Backspace", { commit: "\u2764\ufe0f" }, "Backspace", { commit: "\u304b\u3099" },
      "Backspace", { commit: "x\u0301 2" }, "ArrowLeft", "ArrowLeft", "Backspace"] },
  { name: "Delete, and characters put in before others", transcript: "both numbers on one line", answer: "5 2",
    steps: ["2", "Home", "5 ", "９", "ArrowLeft", "Delete", "End", "ArrowLeft", "Delete", "2"] },
  { name: "a Tab put between two digits", transcript: "both numbers on one line", answer: "5\t2", shown: tabbedAfter("5") + "2",
    steps: ["52", "ArrowLeft", "Tab"] },
  { name: "a wrapped line on a phone, edited at its start", width: 320, transcript: "both numbers on one line", answer: "5 2",
    steps: [{ commit: "5" + "０".repeat(30) }, "Home", "ArrowRight", { ctrl: "KeyK" }, " 2"] },
  { name: "a wrapped line, the window widened and narrowed while it is typed", width: 320, transcript: "both numbers on one line",
    answer: "5 2", steps: [{ commit: "5" + "０".repeat(25) + "x".repeat(20) }, { width: 1000 }, "Home", "ArrowRight",
      { ctrl: "KeyK" }, { width: 400 }, " 2"] },
];

async function lineEditorChecks(engine) {
  for (const c of editorCases) {
    const tab = await engine.open({ width: c.width ?? 1000, height: 568 });
    for (const step of c.steps) {
      if (typeof step === "string")
        await (/^[A-Z][A-Za-z]+$/.test(step) ? tab.press(step) : tab.type(step));
      else if (step.commit)
        await tab.commit(step.commit);
      else if (step.ctrl)
        await tab.withCtrl(step.ctrl);
      else if (step.width) {
        await tab.setSize(step.width, 568);
        await sleep(300);
      }
    }
    await expectFits(tab, `${c.name}, before Enter`);
    await tab.press("Enter");
    await expectScreen(tab, screenOf(outputOf(c.transcript), [{ atPrompt: 0, text: (c.shown ?? c.answer) + "\n" }]), c.name);
    await tab.close();
  }
}

// ---- What a screen reader gets ----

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

async function screenReaderChecks(engine) {
  const rowText = /\d+ {2,}\d+/;
  {
    const page = await engine.openBare({ beforeLoad: recordLiveRegions });
    const tab = { page, evaluate: (fn, ...args) => page.evaluate(`(${fn}).apply(null, ${JSON.stringify(args)})`) };
    await waitForPrompts(tab, 1);
    await page.keyboard.type("100 50");
    await page.keyboard.press("Enter");
    await waitForPrompts(tab, 3);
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

// ---- When the program cannot start ----

// The page with its program's text changed by `edit`, its policy naming the
// changed scripts' hashes, as a file beside the screenshots.
function pageVariant(name, edit) {
  const hash = (text) => `'sha256-${createHash("sha256").update(text, "utf8").digest("base64")}'`;
  let changed = pageSource.replace(/<script>([\s\S]*?)<\/script>/g, (whole, text) => `<script>${edit.script(text)}</script>`);
  const before = [...pageSource.matchAll(/<script>([\s\S]*?)<\/script>/g)].map(([, text]) => hash(text));
  const after = [...changed.matchAll(/<script>([\s\S]*?)<\/script>/g)].map(([, text]) => hash(text));
  before.forEach((old, i) => { changed = changed.replace(old, after[i]); });
  changed = edit.page(changed);
  const path = join(screenshotDir, `downunder-${name}.html`);
  writeFileSync(path, changed);
  return pathToFileURL(path).href;
}

async function startFailureChecks(engine) {
  const cases = [
    { name: "corrupt", what: "a module that will not compile", says: /コンパイルできなかった/,
      url: () => pageVariant("corrupt", { script: (text) => text.replace("base64,AGFzbQEAAAA", "base64,AGFzbQIAAAA"), page: (p) => p }) },
    { name: "refused", what: "a module the policy refuses", says: /(コンパイル|インスタンス化).*セキュリティポリシー/,
      url: () => pageVariant("refused", { script: (text) => text, page: (p) => p.replace(" 'wasm-unsafe-eval'", "") }) },
    { name: "aborted", what: "a run that aborts", says: /実行中に異常終了/, url: () => url,
      abort: () => { program.takeTyped = async () => { throw new WebAssembly.RuntimeError("unreachable executed"); }; } },
  ];
  for (const c of cases) {
    const page = await engine.openBare({ at: c.url(), errorsExpected: true });
    const tab = { page, evaluate: (fn, ...args) => page.evaluate(`(${fn}).apply(null, ${JSON.stringify(args)})`) };
    if (c.abort) {
      await waitForPrompts(tab, 1);
      await tab.evaluate(c.abort);
      await page.keyboard.type("5");
      await page.keyboard.press("Enter");
    }
    const said = () => document.getElementById("status").textContent;
    await waitFor(tab, `() => (${said})() !== ""`, [], `${c.what}: a word in the status line`);
    const status = await tab.evaluate(said);
    const screen = await tab.evaluate(() => {
      const buffer = term.buffer.active;
      let text = "";
      for (let y = 0; y < buffer.length; y++)
        text += buffer.getLine(y).translateToString(true) + (buffer.getLine(y + 1)?.isWrapped ? "" : "\n");
      return text;
    });
    const what = status.split("（")[0];
    if (!c.says.test(status) || !screen.includes(what.split("。")[0]))
      fail(`${c.what}: the status line says ${JSON.stringify(status)} and the screen ${JSON.stringify(screen.slice(-300))}`);
    await page.screenshot({ path: join(screenshotDir, `downunder-${c.name}.png`) });

    // A module that never started would fail again: no new run is offered,
    // and Enter starts none. A run that aborted is followed by a fresh one,
    // the line typed before it still in the history.
    const offered = await tab.evaluate(() => !document.getElementById("restart").hidden);
    if (offered !== Boolean(c.abort))
      fail(`${c.what}: a new run is ${offered ? "" : "not "}offered`);
    await page.keyboard.press("Enter");
    if (c.abort) {
      await waitForPrompts(tab, 3);
      await page.keyboard.press("ArrowUp");
      await waitFor(tab, (prompt) => {
        const buffer = term.buffer.active;
        return buffer.getLine(buffer.baseY + buffer.cursorY).translateToString(true).trimEnd() === prompt;
      }, [cardPrompt + "5"], `${c.what}: ↑ in the fresh run`);
    } else {
      await sleep(500);
      const after = await tab.evaluate(() => Array.from({ length: term.buffer.active.length },
        (_, y) => term.buffer.active.getLine(y).translateToString(true)).join("\n"));
      if (after.includes("Ctrl+C"))
        fail(`${c.what}: Enter started a run: ${JSON.stringify(after.trim())}`);
    }
    await page.close();
  }
}

try {
  checkPolicy();
  for (const name of engines) {
    engineName = name;
    const engine = name === "webkit" ? await webkitEngine() : await puppeteerEngine(name);
    try {
      await commonChecks(engine);
      if (name === "chromium")
        await chromiumChecks(engine);
      await sessionChecks(engine);
      await historyChecks(engine);
      if (name === "chromium") {
        await chromiumSessionChecks(engine);
        await lineEditorChecks(engine);
        await screenReaderChecks(engine);
        await startFailureChecks(engine);
      }
      const away = engine.requests.filter((request) => !/^(file|data):/.test(request));
      if (away.length)
        fail(`the page asked for more than itself: ${away.join(", ")}`);
    } finally {
      await engine.close();
    }
  }
} catch (error) {
  fail(`${error.stack}`);
}
if (failures)
  process.exit(1);
console.log(`ok: the page answers as a terminal does, in ${engines.join(", ")}`);
