// The web page's cost, against xterm.js alone, in the three browser engines
// (Chromium and Firefox through puppeteer-core, WebKit's MiniBrowser through
// W3C WebDriver):
//  - a 1 MB pass (`100 2000`) on the page, cold (the page's first) and warm
//    (its second), against a yardstick page: the same xterm.js, the same
//    options and size, writing the same bytes in the page's writes (128 KiB,
//    each from the write callback of the one before). Page and
//    yardstick take turns, in fresh tabs, and the median of the rounds'
//    ratios must be at most 1.1;
//  - Ctrl+C during a long pass: from the key's event reaching the page to ^C
//    on the screen, in the page's own clock, at most 50 ms (the median of the
//    tries; the time from the event's own time stamp is printed too);
//  - a minute of `100 1000000`, in a fresh browser: the page's processes grow
//    by at most 100 MB, and (Chromium, Firefox) no second draws fewer than
//    20 frames; its output rate is up to the pass's end, where that comes
//    within the minute; beside it, in another fresh browser, xterm.js alone
//    writing the native program's bytes of that pass in the page's writes
//    for as long, and how much more the page grew (printed, not a check);
//  - すべてコピー and 保存 at the transcript's limit: no task of more than
//    100 ms in the page, and a word in its status line when done (which
//    word is printed: copied, or refused).
// Every figure is printed; a check that fails names its figures.
//
//   node cost.mjs PAGE NATIVE_PROGRAM WORK_DIR [ENGINE...]
//
// NATIVE_PROGRAM gives the pass's bytes (the page's are the same). ENGINE is
// chromium, firefox or webkit; all three unless named; or chromium-low-end,
// Chromium as on a phone with little memory (its low-end device mode: smaller
// heaps, collected sooner). DOWNUNDER_COST_ROUNDS
// (7) sets the rounds of the 1 MB pass, DOWNUNDER_COST_SECONDS (60) the long
// pass, DOWNUNDER_COST_MEASURES (passes,ctrlc,long) which measures are taken,
// and DOWNUNDER_COST_PROFILE=1 also writes Chromium's CPU profile of a
// warm pass (and the yardstick's) into WORK_DIR and prints where the time went.
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";
import { startWebKit } from "./browser/webdriver.mjs";

const [pagePath, nativePath, workDir, ...named] = process.argv.slice(2);
const engines = named.length ? named : ["chromium", "firefox", "webkit"];
for (const name of engines)
  if (!["chromium", "chromium-low-end", "firefox", "webkit"].includes(name))
    throw new Error(`no engine named ${name}: chromium, chromium-low-end, firefox or webkit`);
const rounds = Number(process.env.DOWNUNDER_COST_ROUNDS || 7);
const longSeconds = Number(process.env.DOWNUNDER_COST_SECONDS || 60);
const profiling = Boolean(process.env.DOWNUNDER_COST_PROFILE);
const measures = (process.env.DOWNUNDER_COST_MEASURES || "passes,ctrlc,long").split(",");

const limits = { ratio: 1.1, ctrlC: 50, growthMB: 100, fps: 20, freeze: 100 };

let failures = 0;
let engineName = "";
function check(ok, what) {
  if (!ok) {
    console.log(`FAIL (${engineName}): ${what}`);
    failures++;
  }
}
const sleep = (ms) => new Promise((wait) => setTimeout(wait, ms));
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${Math.round(value)} ms`;
const list = (values, digits = 0) => values.map((v) => (Number.isFinite(v) ? v.toFixed(digits) : "never")).join(", ");

// ---- The pass's bytes, from the native program ----
// The program writes Shift_JIS where its output is no terminal, and the page's
// form, UTF-8, on one; the text is the same. What the page shows after
// `100 2000` is typed at the first prompt: the second prompt, the pass and
// the first prompt again.
const cardPrompt = "カード枚数：m = ";
const native = spawnSync(nativePath, { input: "100 2000\n", env: { ...process.env, LANG: "C.UTF-8", LC_ALL: "C.UTF-8" } });
if (native.status !== 0)
  throw new Error(`${nativePath} failed: ${native.stderr}`);
const nativeText = new TextDecoder("shift_jis").decode(native.stdout);
const passStart = nativeText.indexOf(cardPrompt) + cardPrompt.length;
const passText = nativeText.slice(passStart, nativeText.indexOf(cardPrompt, passStart) + cardPrompt.length);
const passBytes = new TextEncoder().encode(passText);
if (passBytes.length < 1000000 || !passText.includes("2000回目:"))
  throw new Error(`the native program's pass is ${passBytes.length} bytes, not the 1 MB pass of 100 × 2000`);

// The start of the long pass (`100 1000000`) as the page shows it, some
// megabytes of it cut at a line's end: what xterm.js alone writes, again and
// again, for the long measure's yardstick.
async function nativeLongPass(bytes) {
  const child = spawn(nativePath, { env: { ...process.env, LANG: "C.UTF-8", LC_ALL: "C.UTF-8" } });
  const chunks = [];
  let got = 0;
  await new Promise((done, failed) => {
    child.on("error", failed);
    child.stdout.on("data", (chunk) => {
      chunks.push(chunk);
      got += chunk.length;
      if (got >= bytes) {
        child.stdout.destroy();
        child.kill();
        done();
      }
    });
    child.on("exit", () => (got >= bytes ? done() : failed(new Error(`${nativePath} gave only ${got} bytes of \`100 1000000\``))));
    child.stdin.end("100 1000000\n");
  });
  const all = Buffer.concat(chunks);
  const text = new TextDecoder("shift_jis").decode(all.subarray(0, all.lastIndexOf(0x0a) + 1));
  return new TextEncoder().encode(text.slice(text.indexOf(cardPrompt) + cardPrompt.length));
}

// ---- The yardstick: the page's own xterm.js, alone ----
const pageSource = readFileSync(pagePath, "utf8");
// The page's style sheet, xterm.js's own rules among them (not the one that
// a page without scripts uses): without them the yardstick's screen-reader
// rows and live region lay out as text above its screen, and push the
// screen out of view, where xterm.js stops drawing.
const sheet = pageSource.split("</style>").map((part) => part.slice(part.lastIndexOf("<style>")))
  .find((part) => part.startsWith("<style>") && part.includes(".xterm "));
if (!sheet)
  throw new Error("no style sheet with xterm.js's rules found in the page");
const style = `${sheet}</style>`;
const afterProgram = pageSource.indexOf("</template>");
const xtermScript = pageSource.slice(pageSource.indexOf("<script>", afterProgram),
  pageSource.indexOf("</script>", afterProgram) + "</script>".length);
if (!xtermScript.includes("Terminal"))
  throw new Error("no xterm.js found in the page after its program's template");
const terminalOptions = ["convertEol", "cursorBlink", "scrollback", "fontSize", "screenReaderMode", "fontFamily"];
function writeYardstick(options, cols, rows, bytes = passBytes, name = "xterm-alone.html") {
  const path = join(workDir, name);
  writeFileSync(path, `<!doctype html>
<html lang="ja">
<head>
<meta charset="utf-8">
<title>xterm.js alone</title>
${style}
</head>
<body>
<section id="terminal"></section>
${xtermScript}
<script>
"use strict";
const term = new Terminal(${JSON.stringify(options)});
term.open(document.getElementById("terminal"));
term.resize(${cols}, ${rows});
window.term = term;
// Decoded into the array at once: a mapping over the characters left tens of
// megabytes of garbage in the long measure's yardstick, held before it began.
const pass = ((text) => {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++)
    bytes[i] = text.charCodeAt(i);
  return bytes;
})(atob("${Buffer.from(bytes).toString("base64")}"));
${writeAsThePage}
</script>
</body>
</html>
`);
  return pathToFileURL(path).href;
}

// ---- In the pages ----
// The page: `typed` handed to it as typed, until the prompt after the pass
// is on the screen (the next frame drawn).
function pagePass(typed, prompt, lastHeading) {
  return new Promise((done) => {
    const start = performance.now();
    const watch = term.onWriteParsed(() => {
      const buffer = term.buffer.active;
      const y = buffer.baseY + buffer.cursorY;
      if (buffer.getLine(y)?.translateToString(true).trimEnd() !== prompt)
        return;
      for (let up = y - 1; up >= Math.max(0, y - 60); up--) {
        if (buffer.getLine(up).translateToString(true).startsWith(lastHeading)) {
          watch.dispose();
          requestAnimationFrame(() => done(performance.now() - start));
          return;
        }
      }
    });
    term.input(typed);
  });
}
// In the yardstick: the pass's bytes in the page's writes, 128 KiB, each
// handed over from the write callback of the one before, as the page hands
// them, again and again while `going(written)`; resolves to the bytes
// written. Awaited instead, each write began a task of its own after the one
// before had ended, and the yardstick spent time between writes, and drew
// frames, that xterm.js does not need.
function writeAsThePage(going) {
  const chunk = 128 * 1024;
  let at = 0;
  let written = 0;
  return new Promise((done) => {
    const next = () => {
      if (!going(written))
        return done(written);
      if (at >= pass.length)
        at = 0;
      const bytes = pass.subarray(at, at + chunk);
      at += bytes.length;
      written += bytes.length;
      term.write(bytes, next);
    };
    next();
  });
}
// The yardstick's pass, once.
async function alonePass() {
  const start = performance.now();
  await writeAsThePage((written) => written < pass.length);
  await new Promise((drawn) => requestAnimationFrame(() => drawn()));
  return performance.now() - start;
}
// The yardstick's minute: the long pass's bytes, again and again.
async function aloneLongPass(seconds) {
  const start = performance.now();
  const written = await writeAsThePage(() => performance.now() - start < seconds * 1000);
  return { written, heap: performance.memory?.usedJSHeapSize ?? null };
}
const terminalState = (names) => ({
  options: Object.fromEntries(names.map((name) => [name, term.options[name]])),
  cols: term.cols,
  rows: term.rows,
});

// Ctrl+C: from the key's event reaching the page to the first frame after ^C
// is in the terminal, in the page's own clock; and from the event's own time
// stamp, which also counts how long the engine kept the key waiting behind
// whatever it was doing (on a busy machine, mostly the machine).
function catchCtrlC() {
  window.ctrlC = new Promise((done) => {
    let pressed = null;
    let stamped = null;
    window.addEventListener("keydown", (event) => {
      if (pressed === null && event.ctrlKey && event.key.toLowerCase() === "c") {
        pressed = performance.now();
        stamped = event.timeStamp > 0 && event.timeStamp <= pressed && pressed - event.timeStamp < 10000 ? event.timeStamp : pressed;
      }
    }, true);
    const watch = term.onWriteParsed(() => {
      if (pressed === null)
        return;
      const buffer = term.buffer.active;
      const y = buffer.baseY + buffer.cursorY;
      for (let up = y; up >= Math.max(0, y - 3); up--) {
        if (buffer.getLine(up)?.translateToString(true).includes("^C")) {
          watch.dispose();
          const parsed = performance.now() - pressed;
          requestAnimationFrame(() => done({ parsed, shown: performance.now() - pressed, sinceStamp: performance.now() - stamped }));
          return;
        }
      }
    });
  });
}

// Frames: when each was drawn, until asked.
// And when the pass is over (the prompt back below its trials), in seconds.
function recordFrames(prompt) {
  const frames = [];
  window.frames_ = frames;
  const start = performance.now();
  const watch = term.onWriteParsed(() => {
    const buffer = term.buffer.active;
    const y = buffer.baseY + buffer.cursorY;
    if (buffer.getLine(y)?.translateToString(true).trimEnd() === prompt &&
        buffer.getLine(y - 1)?.translateToString(true).trim()) {
      window.passOver = (performance.now() - start) / 1000;
      watch.dispose();
    }
  });
  const next = (time) => {
    frames.push(time);
    if (!window.framesStop)
      requestAnimationFrame(next);
  };
  requestAnimationFrame(next);
}
function framesSeen() {
  window.framesStop = true;
  const frames = window.frames_;
  const perSecond = [];
  for (const time of frames) {
    const second = Math.floor((time - frames[0]) / 1000);
    perSecond[second] = (perSecond[second] ?? 0) + 1;
  }
  perSecond.pop(); // the last second is not whole
  let gap = 0;
  for (let i = 1; i < frames.length; i++)
    gap = Math.max(gap, frames[i] - frames[i - 1]);
  const buffer = term.buffer.active;
  let trials = 0;
  for (let y = buffer.length - 1; y >= 0 && !trials; y--)
    trials = Number(/^(\d+)回目:/.exec(buffer.getLine(y).translateToString(true))?.[1] ?? 0);
  return { perSecond: perSecond.map((n) => n ?? 0), gap, trials, heap: performance.memory?.usedJSHeapSize ?? null,
    over: window.passOver ?? null };
}

// The longest time the page could not run a task, from now for `ms`, and when
// its status line or its messages first said one of `words`, and what.
function watchFreeze(words, ms) {
  const start = performance.now();
  let last = start;
  let longest = 0;
  let told = null;
  let said = null;
  const watched = [document.getElementById("status"), document.getElementById("announcer")].filter(Boolean);
  const observer = new MutationObserver(() => {
    const saying = watched.find((element) => words.some((word) => element.textContent.includes(word)));
    if (told === null && saying) {
      told = performance.now() - start;
      said = saying.textContent;
    }
  });
  for (const element of watched)
    observer.observe(element, { childList: true, characterData: true, subtree: true });
  window.freeze = new Promise((done) => {
    const tick = () => {
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
      if (now - start < ms)
        setTimeout(tick, 0);
      else {
        observer.disconnect();
        done({ longest, told, said });
      }
    };
    setTimeout(tick, 0);
  });
}

// ---- The engines ----
// The resident memory of a browser's processes that hold pages, in MB.
function processes() {
  const all = [];
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name))
      continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      const command = readFileSync(`/proc/${name}/cmdline`, "utf8").replace(/\0/g, " ");
      const rss = Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${name}/status`, "utf8"))?.[1] ?? 0) / 1024;
      all.push({ pid: Number(name), ppid, command, rss });
    } catch {
      // gone meanwhile
    }
  }
  return all;
}
function pageMemory(rootPid, isPage) {
  const all = processes();
  const tree = new Set([rootPid]);
  for (let grown = true; grown;) {
    grown = false;
    for (const p of all)
      if (!tree.has(p.pid) && tree.has(p.ppid)) {
        tree.add(p.pid);
        grown = true;
      }
  }
  return all.filter((p) => tree.has(p.pid) && isPage(p.command)).reduce((sum, p) => sum + p.rss, 0);
}

async function puppeteerEngine(name) {
  const chromium = name.startsWith("chromium");
  const scratch = mkdtempSync(join(workDir, `${name}-`));
  const browser = await puppeteer.launch(chromium ? {
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    userDataDir: join(scratch, "profile"),
    args: ["--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--no-first-run", "--enable-precise-memory-info",
      ...(name === "chromium-low-end" ? ["--enable-low-end-device-mode"] : [])],
  } : {
    browser: "firefox",
    executablePath: process.env.FIREFOX || "/usr/bin/firefox-esr",
    headless: true,
    extraPrefsFirefox: {
      "browser.download.folderList": 2,
      "browser.download.dir": scratch,
      "browser.download.useDownloadDir": true,
      "browser.download.always_ask_before_handling_new_types": false,
    },
  });
  const rootPid = browser.process().pid;
  const isPage = chromium ? (command) => command.includes("--type=renderer")
    : (command) => command.includes("-contentproc") && !/ (rdd|socket|utility|gpu|gmplugin)\b/.test(command);
  return {
    name,
    memory: () => pageMemory(rootPid, isPage),
    async open(at, { width = 1000, height = 720 } = {}) {
      const page = await browser.newPage();
      await page.setViewport({ width, height });
      page.on("pageerror", (error) => check(false, `the page threw: ${error.message}`));
      if (chromium) {
        const session = await page.createCDPSession();
        await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: scratch });
      }
      await page.goto(at);
      return {
        page,
        evaluate: (fn, ...args) => page.evaluate(`(${fn}).apply(null, ${JSON.stringify(args)})`),
        async ctrlC() {
          await page.keyboard.down("Control");
          await page.keyboard.press("KeyC");
          await page.keyboard.up("Control");
        },
        click: (selector) => page.click(selector),
        close: () => page.close(),
      };
    },
    async close() {
      await browser.close();
      rmSync(scratch, { recursive: true, force: true });
    },
  };
}

async function webkitEngine() {
  const { call, session, evaluate, pid, close } = await startWebKit();
  await call("POST", session("/timeouts"), { script: 600000 });
  return {
    name: "webkit",
    memory: () => pageMemory(pid, (command) => command.includes("WebKitWebProcess")),
    async open(at, { width = 1000, height = 720 } = {}) {
      await call("POST", session("/window/rect"), { width, height });
      await call("POST", session("/url"), { url: at });
      return {
        evaluate,
        async ctrlC() {
          await call("POST", session("/actions"), { actions: [{ type: "key", id: "keyboard", actions: [
            { type: "keyDown", value: "\uE009" }, { type: "keyDown", value: "c" },
            { type: "keyUp", value: "c" }, { type: "keyUp", value: "\uE009" }] }] });
          await call("DELETE", session("/actions"));
        },
        async click(selector) {
          const element = await call("POST", session("/element"), { using: "css selector", value: selector });
          await call("POST", session(`/element/${Object.values(element)[0]}/click`), {});
        },
        close: () => call("POST", session("/url"), { url: "about:blank" }),
      };
    },
    close,
  };
}

// ---- The measures ----
const pageUrl = pathToFileURL(pagePath).href;
const ready = () => typeof term === "object" && term.buffer.active.getLine(term.buffer.active.baseY + term.buffer.active.cursorY)
  ?.translateToString(true).includes("カード枚数：m =");
async function openPage(engine) {
  const tab = await engine.open(pageUrl);
  for (let tries = 0; !(await tab.evaluate(ready)); tries++) {
    if (tries > 300)
      throw new Error("the page showed no prompt in 15 s");
    await sleep(50);
  }
  return tab;
}
// Out of view, xterm.js draws nothing but its selection: a yardstick there
// does less than the page.
async function expectYardstickInView(tab) {
  const inView = await tab.evaluate(() => {
    const { top, bottom } = term.element.querySelector(".xterm-screen").getBoundingClientRect();
    return bottom > 0 && top < innerHeight;
  });
  if (!inView)
    throw new Error("the yardstick's terminal was out of view after its pass, where xterm.js does not draw");
}
const typedPass = (tab) => tab.evaluate(pagePass, "100 2000\r", cardPrompt.trimEnd(), "2000回目:");

async function passes(engine) {
  const first = await openPage(engine);
  const { options, cols, rows } = await first.evaluate(terminalState, terminalOptions);
  await first.close();
  const yardstickUrl = writeYardstick(options, cols, rows);
  const runs = [];
  for (let round = 0; round < rounds; round++) {
    const run = {};
    const onPage = async () => {
      const tab = await openPage(engine);
      run.pageCold = await typedPass(tab);
      run.pageWarm = await typedPass(tab);
      await tab.close();
    };
    const alone = async () => {
      const tab = await engine.open(yardstickUrl);
      run.aloneCold = await tab.evaluate(alonePass);
      run.aloneWarm = await tab.evaluate(alonePass);
      await expectYardstickInView(tab);
      await tab.close();
    };
    // Turn about, so that neither is always the first after a pause.
    if (round % 2) {
      await alone();
      await onPage();
    } else {
      await onPage();
      await alone();
    }
    runs.push(run);
  }
  console.log(`${engine.name}: a ${(passBytes.length / 1e6).toFixed(2)} MB pass in ${cols}×${rows}, ${rounds} rounds:`);
  for (const when of ["Cold", "Warm"]) {
    const page = runs.map((run) => run[`page${when}`]);
    const alone = runs.map((run) => run[`alone${when}`]);
    const ratios = runs.map((run) => run[`page${when}`] / run[`alone${when}`]);
    const ratio = median(ratios);
    console.log(`  ${when.toLowerCase()}: the page ${list(page)} ms; xterm.js alone ${list(alone)} ms;` +
      ` ratio ${ratio.toFixed(2)} (${list(ratios, 2)})`);
    check(ratio <= limits.ratio, `a ${when.toLowerCase()} 1 MB pass took ${ratio.toFixed(2)}× xterm.js alone` +
      ` (the median of ${list(ratios, 2)}; page ${ms(median(page))}, alone ${ms(median(alone))}), more than ${limits.ratio}×`);
  }
  return { cols, rows };
}

// Ctrl+C a little way into a long pass, at several points.
async function ctrlCs(engine) {
  const results = [];
  for (const after of [100, 300, 700, 1500, 3000]) {
    const tab = await openPage(engine);
    await tab.evaluate(catchCtrlC);
    await tab.evaluate(() => { term.input("100 1000000\r"); });
    await sleep(after);
    await tab.ctrlC();
    results.push(await tab.evaluate(() => Promise.race([window.ctrlC,
      new Promise((late) => setTimeout(() => late({ parsed: Infinity, shown: Infinity, sinceStamp: Infinity }), 20000))])));
    await tab.close();
  }
  return results;
}

// The most the engine's page processes held, from `before`, sampled each
// second while `going()`.
async function peakWhile(engine, before, going) {
  let peak = before;
  while (going()) {
    await sleep(1000);
    peak = Math.max(peak, engine.memory());
  }
  return peak;
}

async function longPass(engine, ctrlCTimes) {
  const tab = await openPage(engine);
  const terminal = await tab.evaluate(terminalState, terminalOptions);
  const before = engine.memory();
  await tab.evaluate(recordFrames, cardPrompt.trimEnd());
  await tab.evaluate(() => { term.input("100 1000000\r"); });
  const start = Date.now();
  const peak = await peakWhile(engine, before, () => Date.now() - start < longSeconds * 1000);
  const seen = await tab.evaluate(framesSeen);
  await tab.evaluate(catchCtrlC);
  await tab.ctrlC();
  const ctrlC = await tab.evaluate(() => Promise.race([window.ctrlC,
    new Promise((late) => setTimeout(() => late({ parsed: Infinity, shown: Infinity, sinceStamp: Infinity }), 20000))]));
  // A pass over before the minute is shown faster than the minute says, and
  // its Ctrl+C is at the prompt, not during a pass.
  if (seen.over === null)
    ctrlCTimes.push(ctrlC);
  const seconds = seen.over ?? (Date.now() - start) / 1000;
  const rate = seen.trials * passBytes.length / 2000 / seconds / 1e6;
  const growth = peak - before;
  const fps = Math.min(...seen.perSecond);
  console.log(`  ${longSeconds} s of \`100 1000000\`: ${seen.trials} trials, ${rate.toFixed(2)} MB/s` +
    (seen.over === null ? ";" : ` (the pass over after ${seen.over.toFixed(1)} s);`) +
    ` the page's processes ${Math.round(before)} MB at the start, ${Math.round(peak)} MB at the peak (+${Math.round(growth)} MB)` +
    (seen.heap ? `, its JavaScript heap ${Math.round(seen.heap / 1048576)} MB at the end` : "") +
    `; frames a second: at least ${fps} (median ${median(seen.perSecond)}), the longest gap ${ms(seen.gap)};` +
    ` Ctrl+C then${seen.over === null ? "" : " (at the prompt, not counted)"}:` +
    ` ^C shown ${ctrlC.shown === null ? "never" : ms(ctrlC.shown)} after the key`);
  check(growth <= limits.growthMB, `a minute of \`100 1000000\` grew the page's processes by ${Math.round(growth)} MB` +
    ` (${Math.round(before)} to ${Math.round(peak)} MB), more than ${limits.growthMB} MB`);
  if (engine.name !== "webkit")
    check(fps >= limits.fps, `a minute of \`100 1000000\` drew only ${fps} frames in some second` +
      ` (the longest gap ${ms(seen.gap)}), fewer than ${limits.fps}`);

  // The session is now at the transcript's limit: copying and saving it.
  // The words said when done: copied, or refused (and 保存 offered instead).
  for (const [selector, words] of [["#copy-all", ["コピーしました", "コピーを受け付けませんでした"]], ["#save-all", ["保存しました"]]]) {
    await tab.evaluate(watchFreeze, words, 10000);
    await tab.click(selector);
    const { longest, told, said } = await tab.evaluate(() => window.freeze);
    console.log(`  ${selector}: the page stood still for at most ${ms(longest)};` +
      ` ${told === null ? "nothing said" : `said after ${ms(told)}: 「${said}」`}`);
    check(longest <= limits.freeze, `${selector} at the transcript's limit froze the page for ${ms(longest)},` +
      ` more than ${limits.freeze} ms`);
    check(told !== null, `${selector} at the transcript's limit: no word that it was done (「${words.join("」 or 「")}」) within 10 s`);
  }
  await tab.close();
  return { growth, ...terminal };
}

// The yardstick of the long measure, in a fresh browser: xterm.js alone, with
// the page's options and size, writing the long pass's bytes as the page
// hands them over, for as long; the growth of the engine's page processes,
// sampled as the page's are. Not a check: printed beside the page's growth.
const longBytes = measures.includes("long") ? await nativeLongPass(4 * 1024 * 1024) : null;
async function aloneLong(engine, { growth, options, cols, rows }) {
  const tab = await engine.open(writeYardstick(options, cols, rows, longBytes, "xterm-alone-long.html"));
  while (!(await tab.evaluate(() => typeof term === "object" && typeof pass === "object")))
    await sleep(50);
  const before = engine.memory();
  let finished = false;
  const writing = tab.evaluate(aloneLongPass, longSeconds).finally(() => { finished = true; });
  const peak = await peakWhile(engine, before, () => !finished);
  const { written, heap } = await writing;
  await expectYardstickInView(tab);
  await tab.close();
  const aloneGrowth = peak - before;
  console.log(`  xterm.js alone, ${longSeconds} s of the same pass's bytes (${(longBytes.length / 1e6).toFixed(1)} MB again and again):` +
    ` ${(written / longSeconds / 1e6).toFixed(2)} MB/s; its processes ${Math.round(before)} MB at the start,` +
    ` ${Math.round(peak)} MB at the peak (+${Math.round(aloneGrowth)} MB)` +
    (heap ? `, its JavaScript heap ${Math.round(heap / 1048576)} MB at the end` : "") +
    `; the page grew ${Math.round(growth - aloneGrowth)} MB more`);
}

// Chromium's CPU profile of a warm pass, the page's and the yardstick's: the
// functions that took the most time themselves.
async function profile(engine) {
  const tab = await openPage(engine);
  const { options, cols, rows } = await tab.evaluate(terminalState, terminalOptions);
  const yardstickUrl = writeYardstick(options, cols, rows);
  await typedPass(tab);
  const summary = async (name, target, run) => {
    const session = await target.page.createCDPSession();
    await session.send("Profiler.enable");
    await session.send("Profiler.setSamplingInterval", { interval: 200 });
    await session.send("Profiler.start");
    const time = await run();
    const { profile } = await session.send("Profiler.stop");
    writeFileSync(join(workDir, `${engine.name}-${name}.cpuprofile`), JSON.stringify(profile));
    const self = new Map();
    const byId = new Map(profile.nodes.map((node) => [node.id, node]));
    const deltas = profile.timeDeltas;
    profile.samples.forEach((id, i) => {
      const { functionName, url, lineNumber, columnNumber } = byId.get(id).callFrame;
      const where = `${functionName || "(anonymous)"} ${url ? `${url.split("/").pop()}:${lineNumber + 1}:${columnNumber + 1}` : ""}`;
      self.set(where, (self.get(where) ?? 0) + (deltas[i + 1] ?? 0) / 1000);
    });
    const total = [...self.values()].reduce((a, b) => a + b, 0);
    console.log(`  profile of ${name}: ${ms(time)}; self time by function (of ${ms(total)} sampled):`);
    for (const [where, t] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 25))
      console.log(`    ${ms(t).padStart(8)} ${(100 * t / total).toFixed(1).padStart(5)}%  ${where.slice(0, 140)}`);
  };
  await summary("page-warm", tab, () => typedPass(tab));
  await tab.close();
  const alone = await engine.open(yardstickUrl);
  await alone.evaluate(alonePass);
  await summary("alone-warm", alone, () => alone.evaluate(alonePass));
  await expectYardstickInView(alone);
  await alone.close();
}

const startEngine = (name) => (name === "webkit" ? webkitEngine() : puppeteerEngine(name));
for (const name of engines) {
  engineName = name;
  let engine = await startEngine(name);
  try {
    if (profiling && name.startsWith("chromium"))
      await profile(engine);
    if (measures.includes("passes"))
      await passes(engine);
    const ctrlCTimes = measures.includes("ctrlc") ? await ctrlCs(engine) : [];
    if (measures.includes("long")) {
      // In a fresh browser, as its yardstick is: what the measures before it
      // left in the page processes was used again, and hid up to 30 MB of
      // the growth (Chromium as on a phone).
      await engine.close();
      engine = await startEngine(name);
      const page = await longPass(engine, ctrlCTimes);
      await engine.close();
      engine = await startEngine(name);
      await aloneLong(engine, page);
    }
    if (!ctrlCTimes.length)
      continue;
    // JSON has no Infinity: a ^C that never came is null.
    const shown = ctrlCTimes.map((t) => t.shown ?? Infinity);
    console.log(`  Ctrl+C during a pass, ^C shown after the key reached the page: ${list(shown)} ms` +
      ` (in the terminal after ${list(ctrlCTimes.map((t) => t.parsed ?? Infinity))} ms;` +
      ` after the key's own time stamp ${list(ctrlCTimes.map((t) => t.sinceStamp ?? Infinity))} ms)`);
    check(median(shown) <= limits.ctrlC, `Ctrl+C showed ^C a median ${ms(median(shown))} after the key reached the page` +
      ` (${list(shown)} ms), more than ${limits.ctrlC} ms`);
  } catch (error) {
    check(false, `the measure stopped: ${error.stack}`);
  } finally {
    await engine.close();
  }
}
console.log(failures ? `${failures} cost checks failed` : "ok: the page's cost is within its bounds");
process.exit(failures ? 1 : 0);
