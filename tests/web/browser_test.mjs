// Opens downunder.html from disk in headless Chromium and uses it as a person
// would: types, types in full width as an input method commits, pastes,
// erases, presses Ctrl+C and Ctrl+D, and reads the terminal's rows from the
// page as a screen reader would. The screens expected are the transcripts'
// own outputs (export_transcripts), with the answers echoed where they were
// typed, as on any terminal.
//
//   node browser_test.mjs PAGE TRANSCRIPTS.json SCREENSHOT.png
import { readFileSync } from "node:fs";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

const [pagePath, transcriptsPath, screenshotPath] = process.argv.slice(2);
const { cardPrompt, trialPrompt, transcripts } = JSON.parse(readFileSync(transcriptsPath, "utf8"));
const url = pathToFileURL(pagePath).href;

let failures = 0;
function fail(what) {
  console.log(`FAIL: ${what}`);
  failures++;
}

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

function rowsOf(screen) {
  const rows = screen.split("\n").map((row) => row.trimEnd());
  while (rows.length && rows[rows.length - 1] === "")
    rows.pop();
  return rows;
}

async function screenRows(page) {
  const rows = await page.$$eval(".xterm-rows > div", (divs) =>
    divs.map((div) => div.textContent.replace(/\u00a0/g, " ").trimEnd()));
  while (rows.length && rows[rows.length - 1] === "")
    rows.pop();
  return rows;
}

// Waits until the terminal shows exactly `screen`; a deadline, not a sleep.
async function expectScreen(page, screen, what) {
  const expected = rowsOf(screen);
  const deadline = Date.now() + 10000;
  let rows;
  do {
    rows = await screenRows(page);
    if (JSON.stringify(rows) === JSON.stringify(expected))
      return;
    await new Promise((wait) => setTimeout(wait, 50));
  } while (Date.now() < deadline);
  fail(`${what}: the screen shows\n${rows.join("\n")}\n--- where it should show\n${expected.join("\n")}\n---`);
}

async function waitForPrompts(page, count) {
  await page.waitForFunction((prompts, count) => {
    const text = [...document.querySelectorAll(".xterm-rows > div")].map((d) => d.textContent).join("\n");
    return prompts.reduce((n, p) => n + text.split(p).length - 1, 0) >= count;
  }, { timeout: 10000 }, [cardPrompt, trialPrompt], count);
}

// Types each answer once its prompt is on the screen. `type` types one
// answer's text, without its Enter.
async function answer(page, answers, type) {
  for (const { atPrompt, text } of answers) {
    await waitForPrompts(page, atPrompt + 1);
    await type(text.replace(/\n$/, ""));
    await page.keyboard.press("Enter");
  }
}

const typeKeys = (page) => (text) => page.keyboard.type(text);
const commitAsInputMethod = (page) => async (text) => {
  for (const character of text)
    await page.keyboard.sendCharacter(character); // Input.insertText, as an input method commits
};

async function withCtrl(page, key) {
  await page.keyboard.down("Control");
  await page.keyboard.press(key);
  await page.keyboard.up("Control");
}

const statusShown = (page) => page.$eval("#status", (status) => !status.hidden);

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  headless: true,
  args: ["--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage"],
});
const requests = [];

async function openPage() {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 720 });
  await page.setRequestInterception(true);
  page.on("request", (request) => {
    requests.push(request.url());
    if (/^(file|data):/.test(request.url()))
      request.continue();
    else
      request.abort();
  });
  page.on("pageerror", (error) => fail(`the page threw: ${error.message}`));
  await page.goto(url);
  await page.waitForFunction((prompt) => document.querySelector(".xterm-rows")?.textContent.includes(prompt),
    { polling: "mutation", timeout: 10000 }, cardPrompt);
  return page;
}

try {
  const cases = [
    {
      name: "5 and 2, typed",
      transcript: "five cards",
      answers: [{ atPrompt: 0, text: "5\n" }, { atPrompt: 1, text: "2\n" }],
      type: typeKeys,
      screenshot: true,
    },
    {
      name: "full-width 5 and 2, committed by an input method",
      transcript: "five cards",
      answers: [{ atPrompt: 0, text: "５\n" }, { atPrompt: 1, text: "２\n" }],
      type: commitAsInputMethod,
    },
    {
      name: "abc refused",
      transcript: "not a number at the card prompt",
      answers: [{ atPrompt: 0, text: "abc 5\n" }, { atPrompt: 1, text: "3 2\n" }],
      type: typeKeys,
    },
  ];
  for (const c of cases) {
    const page = await openPage();
    await answer(page, c.answers, c.type(page));
    await expectScreen(page, screenOf(outputOf(c.transcript), c.answers), c.name);
    if (c.screenshot)
      await page.screenshot({ path: screenshotPath });
    await page.close();
  }

  {
    const page = await openPage();
    const pasted = "3 1\n5 0\n";
    await page.$eval(".xterm-helper-textarea", (textarea, text) => {
      const data = new DataTransfer();
      data.setData("text/plain", text);
      textarea.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
    }, pasted);
    await expectScreen(page, screenOf(outputOf("two passes typed ahead"), [{ atPrompt: 0, text: pasted }]),
      "a paste of two lines");
    await page.close();
  }

  {
    const page = await openPage();
    await commitAsInputMethod(page)("５０");
    await page.keyboard.press("Backspace");
    await page.keyboard.press("Enter");
    const answers = [{ atPrompt: 0, text: "５\n" }, { atPrompt: 1, text: "２\n" }];
    await answer(page, answers.slice(1), commitAsInputMethod(page));
    await expectScreen(page, screenOf(outputOf("five cards"), answers), "Backspace over a full-width digit");
    await page.close();
  }

  {
    const page = await openPage();
    const answers = [{ atPrompt: 0, text: "5\n" }];
    await answer(page, answers, typeKeys(page));
    await waitForPrompts(page, 2);
    await withCtrl(page, "KeyC");
    const interrupted = screenOf(upToPrompt(outputOf("five cards"), 2), answers) + "^C";
    await expectScreen(page, interrupted, "Ctrl+C");
    if (!(await statusShown(page)))
      fail("after Ctrl+C the page does not say that reloading starts the program again");
    await page.keyboard.type("2");
    await page.keyboard.press("Enter");
    await new Promise((wait) => setTimeout(wait, 500)); // what would come, comes by then
    await expectScreen(page, interrupted, "typing after Ctrl+C");
    await page.close();
  }

  {
    const page = await openPage();
    await withCtrl(page, "KeyD");
    await expectScreen(page, screenOf(outputOf("input ends at once"), [], { inputEnded: true }),
      "Ctrl+D on an empty line");
    await page.waitForFunction(() => !document.getElementById("status").hidden, { timeout: 10000 })
      .catch(() => fail("Ctrl+D on an empty line does not end the program"));
    await page.close();
  }

  const away = requests.filter((request) => !/^(file|data):/.test(request));
  if (away.length)
    fail(`the page asked for more than itself: ${away.join(", ")}`);

  // Its cost: load to the first prompt, the best of five (not a check).
  const times = [];
  for (let i = 0; i < 5; i++) {
    const page = await openPage();
    times.push(await page.evaluate(() => performance.now()));
    await page.close();
  }
  console.log(`first prompt ${Math.round(Math.min(...times))} ms after the page began to load` +
    ` (median ${Math.round(times.sort((a, b) => a - b)[2])} ms)`);
} finally {
  await browser.close();
}
if (failures)
  process.exit(1);
console.log("ok: the page answers as a terminal does");
