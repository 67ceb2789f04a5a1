// Opens downunder.html from disk in the three browser engines (Chromium and
// Firefox through puppeteer-core, WebKit's MiniBrowser through W3C WebDriver)
// and uses it as a person would: types, commits full-width text as an input
// method does, pastes, erases, presses Ctrl+C and Ctrl+D, at widths from a
// phone's up. The screens expected are the transcripts' own outputs
// (export_transcripts), with the answers echoed where they were typed, as on
// any terminal, read from the terminal's buffer: line for line where the
// width allows, and wrapped where it does not, card for card. The checks are
// in browser/, one file a concern, sharing browser/lib.mjs.
//
//   node browser_test.mjs PAGE TRANSCRIPTS.json SCREENSHOT_DIR [ENGINE...]
//
// ENGINE is chromium, firefox or webkit; all three unless named.
// DOWNUNDER_WEB_CHECKS=session,keys runs only those concerns (while working
// on them; the test command runs all).
import { engines, checking, failed, fail, puppeteerEngine, webkitEngine } from "./browser/lib.mjs";
import { dialogueChecks } from "./browser/dialogue.mjs";
import { checkPolicy, policyChecks } from "./browser/policy.mjs";
import { deviceChecks } from "./browser/devices.mjs";
import { keyChecks } from "./browser/keys.mjs";
import { lineEditorChecks } from "./browser/line_editor.mjs";
import { sessionChecks } from "./browser/session.mjs";
import { screenReaderChecks } from "./browser/screen_reader.mjs";
import { startFailureChecks } from "./browser/start_failure.mjs";

const concerns = {
  dialogue: dialogueChecks,
  policy: policyChecks,
  devices: deviceChecks,
  keys: keyChecks,
  line_editor: lineEditorChecks,
  session: sessionChecks,
  screen_reader: screenReaderChecks,
  start_failure: startFailureChecks,
};
const only = process.env.DOWNUNDER_WEB_CHECKS?.split(",").filter(Boolean);
const unknown = (only ?? []).filter((name) => !concerns[name]);
if (unknown.length) {
  console.log(`FAIL: DOWNUNDER_WEB_CHECKS names ${unknown.join(", ")}; the concerns are ${Object.keys(concerns).join(", ")}`);
  process.exit(1);
}

try {
  checkPolicy();
  for (const name of engines) {
    checking(name);
    const engine = name === "webkit" ? await webkitEngine() : await puppeteerEngine(name);
    try {
      for (const [concern, checks] of Object.entries(concerns))
        if (!only || only.includes(concern))
          await checks(engine);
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
if (failed())
  process.exit(1);
console.log(`ok: the page answers as a terminal does, in ${engines.join(", ")}` +
  (only ? ` (only ${only.join(", ")})` : ""));
