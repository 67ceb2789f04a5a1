// The line editor in the page: the history in every engine; in Chromium,
// Backspace over full-width and wrapped text, Tab typed and pasted, text
// an input method composes, and the keys of a console's line editor.
import { cardPrompt, fail, sleep, outputOf, screenOf, cellsOf, expectScreen, expectFits, waitFor, waitForPrompts, answer, tabbedAfter } from "./lib.mjs";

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

export async function lineEditorChecks(engine) {
  // ↑ recalls the line typed before, ↓ goes back to the line being typed,
  // and the recalled line is edited in place before it is sent.
  {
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

  // An emoji typed after a digit is echoed whole, in every engine (WebKit's
  // driver sends its second half again).
  {
    const tab = await engine.open();
    await tab.type("5😀");
    await waitFor(tab, (expected) => {
      const buffer = term.buffer.active;
      return buffer.getLine(buffer.baseY + buffer.cursorY).translateToString(true).trimEnd() === expected;
    }, [cardPrompt + "5😀"], "5😀 typed: echoed as 5😀");
    await tab.close();
  }

  if (engine.name !== "chromium")
    return;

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
