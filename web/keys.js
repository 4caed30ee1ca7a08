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
// xterm.js sends a composition's text a task after the composition ends, and with it whatever
// follows it in the text area by then; on a busy page the keyboard's next text comes first. So
// text inserted is kept out of the text area, and waits for a composition just ended: it then
// reaches the program once, after the composition.
export function insertedText(term) {
    let keyDown = false;
    let ending = 0; // compositions ended whose text xterm.js has yet to send
    const held = []; // text inserted meanwhile
    const area = term.textarea;
    area.addEventListener("keydown", () => (keyDown = true), true);
    area.addEventListener("keyup", () => (keyDown = false), true);
    area.addEventListener("blur", () => (keyDown = false));
    // After xterm.js's own listener (it was opened first), so this time-out comes after its.
    area.addEventListener("compositionend", () => {
        ending += 1;
        setTimeout(() => {
            ending -= 1;
            if (ending === 0) {
                for (const text of held.splice(0)) {
                    term.input(text);
                }
            }
        }, 0);
    });
    area.addEventListener(
        "beforeinput",
        (event) => {
            if (keyDown || event.isComposing) {
                return;
            }
            let text;
            if (event.inputType === "insertText" && event.data) {
                text = event.data.replaceAll("\n", "\r");
            } else if (event.inputType === "insertLineBreak" || event.inputType === "insertParagraph") {
                text = "\r";
            } else {
                return;
            }
            event.preventDefault();
            if (ending > 0) {
                held.push(text);
            } else {
                term.input(text);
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
