// The terminal's options: the page's, and the benchmark's empty terminal's.
export const options = {
    screenReaderMode: true,
    cols: 80,
    rows: 24,
    cursorBlink: true,
    fontFamily: "ui-monospace, 'DejaVu Sans Mono', Menlo, Consolas, monospace",
    fontSize: 15,
    scrollback: 1000,
};
