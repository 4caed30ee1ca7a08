// The source pane as an editor: a plain textarea, which every screen reader, phone keyboard and
// dictation already knows, made to take Tab as a source's indentation. Escape then Tab (or
// Shift-Tab) leaves it, as it leaves the terminal; Ctrl-Enter (or Cmd-Enter) compiles and runs.

const INDENT = "    "; // the programs' own indentation (.clang-format)
const modifiers = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock", "Fn", "OS"]);

// Puts `text` in place of the selection, in the textarea's undo history where the browser keeps
// one for it.
function insert(area, text) {
    if (!document.execCommand("insertText", false, text)) {
        area.setRangeText(text, area.selectionStart, area.selectionEnd, "end");
        area.dispatchEvent(new Event("input", { bubbles: true }));
    }
}

// Shift-Tab: up to one indentation taken from the start of the caret's line.
function outdent(area) {
    const start = area.value.lastIndexOf("\n", area.selectionStart - 1) + 1;
    const spaces = /^ */.exec(area.value.slice(start, start + INDENT.length))[0].length;
    if (spaces > 0) {
        const [from, to] = [area.selectionStart, area.selectionEnd];
        area.setSelectionRange(start, start + spaces);
        insert(area, "");
        area.setSelectionRange(Math.max(start, from - spaces), Math.max(start, to - spaces));
    }
}

export function editor(area, { run }) {
    let escaped = false;
    area.addEventListener("blur", () => (escaped = false));
    area.addEventListener("keydown", (event) => {
        if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
            event.preventDefault();
            run();
            return;
        }
        if (modifiers.has(event.key)) {
            return; // Shift, for Escape then Shift-Tab
        }
        if (event.key === "Escape") {
            escaped = true;
            return;
        }
        const leaving = escaped;
        escaped = false;
        if (event.key !== "Tab" || leaving || event.ctrlKey || event.altKey || event.metaKey) {
            return; // the browser's Tab after an Escape moves the focus on
        }
        event.preventDefault();
        if (event.shiftKey) {
            outdent(area);
        } else {
            insert(area, INDENT);
        }
    });
}
