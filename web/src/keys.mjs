// ---- The keys ----
// What reaches the session from the keyboard, an input method and the touch
// row, and the keys the page keeps for itself: copying (as in Windows
// Terminal), and Tab out of the terminal. Needs the browser.

// Copying, from a key or a button; where the page may write the clipboard
// only from within a copy event, through one.
export function makeClipboard() {
  let copying = null;
  document.addEventListener("copy", (event) => {
    if (copying === null)
      return;
    event.clipboardData.setData("text/plain", copying);
    event.preventDefault();
    copying = null;
  });
  return function copy(text) {
    copying = text;
    document.execCommand("copy");
    if (copying !== null) { // no copy event came
      copying = null;
      navigator.clipboard?.writeText(text).catch(() => {});
    }
  };
}

//   type: what was typed, as the terminal sends it; ended(): whether the run is over;
//   takesKeys(): whether keys still reach it (not once its input has ended)
export function handleKeys({ term, box, editor, type, ended, takesKeys, copy, say, fitSoon }) {
  term.onData(type);

  // In screen-reader mode xterm.js takes typed text only from its keys (a
  // phone keyboard's "229" keys included) and from input methods'
  // compositions; text inserted with no key before it (an input method or
  // dictation committing at once) comes here.
  const textarea = box.querySelector(".xterm-helper-textarea");
  textarea.setAttribute("aria-describedby", "terminal-help");
  guardTabFocus(box, textarea, say);
  let keyDown = false;
  textarea.addEventListener("keydown", () => { keyDown = true; }, true);
  textarea.addEventListener("keyup", () => { keyDown = false; }, true);
  textarea.addEventListener("input", (event) => {
    if (event.inputType === "insertText" && event.data && !event.isComposing && !keyDown)
      type(event.data);
  });

  // A Windows console's keys: Ctrl+A selects everything; Ctrl+C copies what
  // is selected and the program goes on, and without a selection it ends
  // the program; Enter copies what is selected too; F7 lists the lines
  // typed. Ctrl+Shift+C and Ctrl+Insert only copy (and Ctrl+Shift+C opens
  // no developer tools).
  const history = makeHistoryList({ term, editor, type, takesKeys });
  term.attachCustomKeyEventHandler((event) => {
    if (event.type !== "keydown" || event.altKey || event.metaKey || event.isComposing)
      return true;
    const key = event.key.toLowerCase();
    const plain = !event.ctrlKey && !event.shiftKey;
    if (event.ctrlKey && !event.shiftKey && key === "a") {
      event.preventDefault();
      term.selectAll();
      return false;
    }
    if (plain && key === "enter" && term.hasSelection()) {
      event.preventDefault();
      copy(term.getSelection());
      term.clearSelection();
      return false;
    }
    if (plain && key === "f7") {
      event.preventDefault();
      history.open();
      return false;
    }
    if (!event.ctrlKey)
      return true;
    const copyKey = (key === "c" && (event.shiftKey || term.hasSelection())) ||
      (key === "insert" && !event.shiftKey);
    if (!copyKey)
      return true;
    event.preventDefault();
    if (term.hasSelection()) {
      copy(term.getSelection());
      term.clearSelection();
    }
    return false;
  });

  // The keys a touch screen lacks, where there is no mouse (nor, most likely,
  // a keyboard). They leave the focus, and a phone's keyboard, where it is.
  const keys = document.getElementById("keys");
  const coarse = matchMedia("(pointer: coarse)");
  function show() {
    keys.hidden = ended() || !(coarse.matches || (navigator.maxTouchPoints > 0 && !matchMedia("(pointer: fine)").matches));
    fitSoon();
  }
  show();
  coarse.addEventListener?.("change", show);
  for (const row of [keys, document.getElementById("session")]) {
    row.addEventListener("pointerdown", (event) => event.preventDefault());
    row.addEventListener("mousedown", (event) => event.preventDefault());
  }
  keys.addEventListener("click", (event) => {
    const button = event.target.closest("button");
    if (!button)
      return;
    if (!button.dataset.confirm || confirmed(button))
      type(button.dataset.send);
    term.focus();
  });

  // A key that ends the session (Ctrl+C, right above a phone's keyboard)
  // takes a second tap within a few seconds; the first only says so.
  function confirmed(button) {
    if (button.classList.contains("armed")) {
      disarm(button);
      return true;
    }
    const label = { text: button.textContent, aria: button.getAttribute("aria-label") };
    button.classList.add("armed");
    button.textContent = button.dataset.confirm;
    button.setAttribute("aria-label", button.dataset.confirm);
    button.disarming = setTimeout(() => disarm(button), 3000);
    button.label = label;
    return false;
  }
  function disarm(button) {
    clearTimeout(button.disarming);
    button.classList.remove("armed");
    button.textContent = button.label.text;
    button.setAttribute("aria-label", button.label.aria);
  }

  // The touch row: shown where it is wanted, gone once the run is over.
  return {
    show,
    hide() {
      keys.hidden = true;
      keys.querySelectorAll(".armed").forEach(disarm); // a tap for this run ends no next one
    },
  };
}

// ---- F7: the lines typed, in a list ----
// As a Windows console's F7: the lines typed in this session, the last one
// chosen; ↑/↓ choose, Enter sends the line chosen, Esc closes the list.
function makeHistoryList({ term, editor, type, takesKeys }) {
  const list = document.getElementById("history");
  let chosen = 0;
  function choose(index) {
    const options = list.children;
    chosen = Math.max(0, Math.min(index, options.length - 1));
    for (const [i, option] of [...options].entries())
      option.setAttribute("aria-selected", String(i === chosen));
    list.setAttribute("aria-activedescendant", options[chosen].id);
    options[chosen].scrollIntoView({ block: "nearest" });
  }
  function close({ focus = true } = {}) {
    list.hidden = true;
    list.replaceChildren();
    if (focus)
      term.focus();
  }
  function send(index) {
    close();
    if (!takesKeys())
      return;
    editor.recall(index);
    type("\r");
  }
  list.addEventListener("keydown", (event) => {
    const moves = { ArrowUp: chosen - 1, ArrowDown: chosen + 1, Home: 0, End: list.children.length - 1,
      PageUp: chosen - 10, PageDown: chosen + 10 };
    if (event.key in moves)
      choose(moves[event.key]);
    else if (event.key === "Enter")
      send(chosen);
    else if (event.key === "Escape" || event.key === "F7" || event.key === "Tab")
      close();
    else
      return;
    event.preventDefault();
  });
  list.addEventListener("click", (event) => {
    const option = event.target.closest("li");
    if (option)
      send(Number(option.dataset.index));
  });
  list.addEventListener("focusout", (event) => {
    if (!list.hidden && !list.contains(event.relatedTarget))
      close({ focus: false });
  });
  return {
    open() {
      const lines = editor.history;
      if (!takesKeys() || !lines.length)
        return;
      list.replaceChildren(...lines.map((text, i) => {
        const option = document.createElement("li");
        option.id = `history-${i}`;
        option.setAttribute("role", "option");
        option.dataset.index = String(i);
        option.textContent = `${i + 1}: ${text.replaceAll("\t", " ").replaceAll("\x1a", "^Z")}`;
        return option;
      }));
      list.hidden = false;
      choose(lines.length - 1);
      list.focus();
    },
  };
}

// ---- Tab out of the terminal ----
// Tab is typed into the program, as in a console. Ctrl+M switches Tab (and
// Shift+Tab) to moving the focus out of the terminal and back, as VS Code's
// terminal does; Esc and then Tab moves it once.
function guardTabFocus(box, textarea, tell) {
  let tabMoves = false;
  let escaped = false;
  box.addEventListener("keydown", (event) => {
    if (event.target !== textarea || event.isComposing)
      return;
    if (event.key === "m" && event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey) {
      event.preventDefault();
      event.stopPropagation();
      tabMoves = !tabMoves;
      escaped = false;
      tell(tabMoves ? "Tab キーでフォーカスを移動します。Ctrl+M で、Tab キーの入力に戻ります。"
        : "Tab キーは入力になります。Ctrl+M で、フォーカスの移動に切り替わります。");
      return;
    }
    if (event.key === "Tab" && !event.ctrlKey && !event.altKey && !event.metaKey && (tabMoves || escaped)) {
      escaped = false;
      event.stopPropagation(); // the terminal does not see it: the browser moves the focus
      return;
    }
    if (!["Shift", "Control", "Alt", "Meta"].includes(event.key))
      escaped = event.key === "Escape";
  }, true);
}
