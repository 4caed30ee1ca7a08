// What the keyboard gives the terminal beyond what xterm.js does itself: a way out of it, text
// that comes without keys, and a question before a tab closes on a running program.

const modifiers = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock", "Fn", "OS"]);

// Tab is a key the programs take, so Escape then Tab (or Shift-Tab) leaves the terminal, to the
// control after it (or before it), as Tab does elsewhere on the page. Escape then any other key
// gives the program both, as typed: the Escape waits for the key after it.
// A click elsewhere drops a waiting Escape.
export function escapeLeaves(term) {
    let escaped = false;
    term.textarea.addEventListener("blur", () => (escaped = false));
    term.attachCustomKeyEventHandler((event) => {
        if (event.type !== "keydown" || modifiers.has(event.key)) {
            return true;
        }
        const plain = !event.ctrlKey && !event.altKey && !event.metaKey;
        if (escaped) {
            escaped = false;
            if (event.key === "Tab" && plain) {
                return false; // xterm.js leaves it to the browser, which moves the focus on
            }
            term.input("\x1b");
        }
        if (event.key === "Escape" && plain && !event.shiftKey) {
            escaped = true;
            event.preventDefault();
            return false;
        }
        return true;
    });
}

// Text put in the terminal's text area without a key (dictation, some virtual keyboards, an
// emoji picker) reaches the program as typed: xterm.js leaves it aside in screen-reader mode.
// Keys and their text, a composition (IME) and a paste are xterm.js's own, so text that comes
// while a key is down, or as part of a composition, is left to it. A line break so inserted is
// the keyboard's Enter.
export function insertedText(term) {
    let keyDown = false;
    const area = term.textarea;
    area.addEventListener("keydown", () => (keyDown = true), true);
    area.addEventListener("keyup", () => (keyDown = false), true);
    area.addEventListener("blur", () => (keyDown = false));
    area.addEventListener(
        "input",
        (event) => {
            if (keyDown || event.isComposing) {
                return;
            }
            if (event.inputType === "insertText" && event.data) {
                term.input(event.data.replaceAll("\n", "\r"));
            } else if (event.inputType === "insertLineBreak" || event.inputType === "insertParagraph") {
                term.input("\r");
            }
        },
        true,
    );
}

// Ctrl-W, a word's erase on Linux, closes the browser's tab before the page sees it: while a
// program runs, the browser asks first.
export function askBeforeLeaving(running) {
    window.addEventListener("beforeunload", (event) => {
        if (running()) {
            event.preventDefault();
            event.returnValue = true; // what older browsers look for
        }
    });
}
