// The session: a fresh run after Ctrl+C with the earlier session above it,
// the whole session copied and saved beyond the scrollback, the guarded
// Ctrl+C of the touch row, the question before a session is thrown away,
// a paste answered at once; and the page's cost for a 1 MB pass against
// xterm.js's (a figure, not a check).
import { join } from "node:path";
import { readFileSync } from "node:fs";
import { cardPrompt, fail, sleep, outputOf, upToPrompt, screenOf, linesOf, expectScreen, waitFor, waitForPrompts, answer, endedLine, ctrlCAgain, catchCopy, tapper, catchSave, savedText, whereTextsPart, readBuffer } from "./lib.mjs";

// In the page: the time from `typed` to the prompt after the pass it asks
// for, and then the time xterm.js alone takes to write the same bytes in a
// terminal of the same size and options, in one write and in the chunks the
// page wrote, each handed over from the write callback of the one before, as
// the page hands them: the page's cost against the terminal's own.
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
    await new Promise((written) => {
      let next = 0;
      const more = () => (next < writes.length ? terminal.write(writes[next++], more) : written());
      more();
    });
    await frame();
    const time = performance.now() - start;
    terminal.dispose();
    element.remove();
    return time;
  }
  return { page, xterm: await alone([bytes]), chunked: await alone(chunks), bytes: bytes.length, chunks: chunks.length };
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

// In the page: the last trial whose heading the terminal shows (0 for none).
function lastTrialShown() {
  window.lastTrial = () => {
    const buffer = term.buffer.active;
    for (let y = buffer.length - 1; y >= Math.max(0, buffer.length - 300); y--) {
      const heading = /^(\d+)回目:$/.exec(buffer.getLine(y).translateToString(true));
      if (heading)
        return Number(heading[1]);
    }
    return 0;
  };
}

// In the page: the terminal's box `widths[0]` and `widths[1]` px wide by
// turns while the pass prints: at each of the program's writes, and each time
// the terminal has shown `every` more trials (engines parse in pieces of
// their own size); as wide as the page again after the last trial.
// window.flips counts them.
function flipWhilePassPrints(widths, every) {
  window.flips = 0;
  const box = document.getElementById("terminal");
  let next = every;
  const flip = () => {
    const trial = lastTrial();
    if (trial < 1 || trial >= 2000)
      return;
    window.flips++;
    box.style.width = `${widths[window.flips % 2]}px`;
  };
  const write = term.write.bind(term);
  term.write = (data, done) => {
    if (typeof data !== "string")
      flip(); // the program's output
    return write(data, done);
  };
  const watch = term.onWriteParsed(() => {
    const trial = lastTrial();
    if (trial >= 2000) {
      watch.dispose();
      term.write = write;
      box.style.width = "";
    } else if (trial >= next) {
      next = trial + every;
      flip();
    }
  });
}

export async function sessionChecks(engine) {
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

  // Ctrl+C while a long pass prints, with nothing typed (the output the
  // terminal holds unparsed is dropped) and with a line typed ahead (it is
  // shown, then the line and ^C): the session kept, as 保存 saves it, is
  // what the terminal shows, neither more nor less (its oldest rows may
  // have gone from the scrollback).
  for (const typed of ["", "5"]) {
    const what = `Ctrl+C during a long pass${typed ? ` with ${JSON.stringify(typed)} typed` : ""}`;
    const tab = await engine.open();
    await tab.evaluate(catchSave);
    await tab.evaluate(lastTrialShown);
    await tab.type("100 1000000");
    await tab.press("Enter");
    await waitFor(tab, () => lastTrial() >= 3, [], "the third trial of a long pass");
    if (typed)
      await tab.type(typed);
    await tab.withCtrl("KeyC");
    await waitFor(tab, (line) => {
      const buffer = term.buffer.active;
      return buffer.getLine(buffer.baseY + buffer.cursorY - 1)?.translateToString(true).trimEnd() === line;
    }, [endedLine], `the end of the run after ${what}`);
    const { lines } = await tab.evaluate(readBuffer);
    const shown = lines.map((line) => line.text);
    await tab.click("#save-all");
    await waitFor(tab, () => window.saved.length > 0, [], `the saved session after ${what}`, 60000);
    const saved = await tab.evaluate(savedText);
    const whole = shown[0] === "Ctrl+Cで終了します";
    const screen = (whole ? shown : shown.slice(1)).join("\n") + "\n";
    const ctrlC = shown.findLastIndex((line) => line.endsWith(typed + "^C"));
    if (ctrlC < 0 || shown.slice(0, ctrlC + 1).some((line, i) => i > 1 && line.startsWith(cardPrompt)))
      fail(`${what}: no ^C in the pass (the screen ends ${JSON.stringify(shown.slice(-3))})`);
    else if (whole ? saved !== screen : !saved?.endsWith(screen))
      fail(`${what}: the session kept is not what the terminal shows: ` +
        whereTextsPart(whole ? saved : saved?.slice(-screen.length), screen));
    await tab.close();
  }

  // The width flipped again and again while a 2000-trial pass prints (a
  // phone turned, a window resized): the terminal's box is made narrow and
  // wide by turns every 150 trials, as the pass goes (so at its pace in any
  // engine), and the page fits itself as it does to any resize. The session
  // copied and saved is the native program's text all the same: nothing
  // repeated, dropped or gapped.
  {
    const tab = await engine.open({ width: 1000, height: 700 });
    await tab.evaluate(catchCopy);
    await tab.evaluate(catchSave);
    await tab.evaluate(lastTrialShown);
    await tab.evaluate(flipWhilePassPrints, [300, 900], 150);
    await tab.type("100 2000");
    await tab.press("Enter");
    await waitFor(tab, (prompt) => {
      const buffer = term.buffer.active;
      return lastTrial() === 2000 && buffer.getLine(buffer.baseY + buffer.cursorY).translateToString(true).trimEnd() === prompt;
    }, [cardPrompt.trimEnd()], "the prompt after 2000 trials", 120000);
    const answers = [{ atPrompt: 0, text: "100 2000\n" }];
    const session = linesOf(screenOf(upToPrompt(outputOf("a long pass"), 3), answers)).join("\n") + "\n";
    const during = await tab.evaluate(() => window.flips);
    if (during < 10)
      fail(`the width flipped only ${during} times while the 2000-trial pass printed: the check proves nothing`);
    await tab.click("#copy-all");
    const [copied] = await tab.evaluate(() => window.copied);
    if (copied !== session)
      fail(`すべてコピー after ${during} width flips during a 2000-trial pass: ${whereTextsPart(copied, session)}`);
    await tab.click("#save-all");
    // The save makes its file a part at a time, the page free between them.
    await waitFor(tab, () => window.saved.length > 0, [], "the saved session's file", 60000);
    const saved = await tab.evaluate(savedText);
    if (saved !== session)
      fail(`保存 after ${during} width flips during a 2000-trial pass: ${whereTextsPart(saved, session)}`);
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
    ` in the page's ${runs[0].chunks} writes, as the page hands them: ${times("chunked")} ms, ${ratio("chunked")}`);

  if (engine.name !== "chromium")
    return;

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
}
