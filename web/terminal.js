// The terminal's options: the page's, and the benchmark's empty terminal's. Its font is the page's
// monospace font too (early.js).
export const options = {
    screenReaderMode: true,
    cols: 80,
    rows: 24,
    cursorBlink: true,
    fontFamily: "ui-monospace, 'DejaVu Sans Mono', Menlo, Consolas, monospace",
    fontSize: 15,
    scrollback: 1000,
};
