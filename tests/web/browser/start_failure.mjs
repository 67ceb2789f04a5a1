// When the program cannot start, or stops: said in Japanese, on the screen
// and in the status line; without WebAssembly or JavaScript too.
import { join } from "node:path";
import { screenshotDir, cardPrompt, url, fail, sleep, waitFor, waitForPrompts, pageVariant, openBare } from "./lib.mjs";

// In the page: the text it shows, the buttons one could press, whether there
// is a terminal, and whether an altered script ran.
function whatShows() {
  const seen = (element) => element.getClientRects().length > 0 && getComputedStyle(element).visibility !== "hidden";
  return {
    text: document.body.innerText.trim(),
    buttons: [...document.querySelectorAll("button")].filter(seen).map((button) => button.textContent),
    terminal: Boolean(document.querySelector(".xterm")),
    altered: Boolean(window.altered),
  };
}

export async function startFailureChecks(engine) {
  // The page's own script altered after it was built, its hash no longer the
  // one the policy names: the policy refuses it, and the page says, in one
  // Japanese sentence, that it cannot start and why; no button is there to
  // press, no terminal to type into.
  {
    const at = pageVariant("altered", { sealed: false, page: (p) => p,
      script: (text) => text.includes("kCardWidth") ? text.replace("\"use strict\";", "\"use strict\";\nwindow.altered = true;") : text });
    const tab = await openBare(engine, at);
    await waitFor(tab, () => document.readyState === "complete", [], "the altered page: loaded");
    const shown = await tab.evaluate(whatShows);
    if (!/^[^。]*起動できません[^。]*。$/.test(shown.text) || !shown.text.includes("書き換え") || shown.buttons.length || shown.terminal || shown.altered)
      fail(`the page with its script altered shows ${JSON.stringify(shown)}: not one sentence that it cannot start and why, alone`);
    await tab.close();
  }

  if (engine.name !== "chromium")
    return;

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
    const shown = await page.evaluate(whatShows);
    if (!/^[^。]*JavaScript が無効[^。]*起動できません[^。]*有効[^。]*。$/.test(shown.text) || shown.buttons.length || shown.terminal)
      fail(`without JavaScript the page shows ${JSON.stringify(shown)}: not one sentence that it cannot start and why, alone`);
    await page.close();
  }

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
