// The terminal's size follows the room it has: as many columns as its box holds, up to the 80 of
// a desktop, and as many rows as leave the buttons and the status in sight, up to 24, so that no
// row is cut on a phone and the page never scrolls sideways.
// The line discipline's column is the tty's own count, which Linux keeps whatever the window's
// width (a resize only signals the program, and WASI gives a program no such signal): a new size
// is the terminal's alone.

const MIN_ROWS = 4;

// The columns and rows that fit: the cells' room divided by the cell's size. `room` is the
// width and height the cells may take, `cell` the size of one, `most` the size at most.
export function fitted(room, cell, most) {
    const fit = (space, size, limit, least) => Math.max(least, Math.min(limit, Math.floor(space / size)));
    return {
        cols: fit(room.width, cell.width, most.cols, 1),
        rows: fit(room.height, cell.height, most.rows, MIN_ROWS),
    };
}

// The height the page shows unzoomed, less what a virtual keyboard covers.
function visibleHeight() {
    const view = window.visualViewport;
    return view ? view.height * view.scale : window.innerHeight;
}

// Sizes `term` (opened in `box`, within `run`, which holds it and its buttons, the whole width of
// `area` at most) to the room there is, now and whenever the window, the visible part of it or
// the cell changes.
export function keepFitted(term, { box, run, area, most }) {
    const screen = term.element.querySelector(".xterm-screen");
    const size = () => {
        const cells = screen.getBoundingClientRect();
        if (cells.width === 0 || cells.height === 0) {
            return; // not laid out (hidden)
        }
        const cell = { width: cells.width / term.cols, height: cells.height / term.rows };
        const style = getComputedStyle(box);
        const sides = (a, b) => parseFloat(style[a]) + parseFloat(style[b]);
        const frame = sides("paddingLeft", "paddingRight") + sides("borderLeftWidth", "borderRightWidth");
        // What `run` holds besides the cells (the box's padding, the buttons, the status), and
        // where it starts on the page: the cells take the height left below it.
        const around = run.getBoundingClientRect();
        const besides = around.height - cells.height;
        const top = around.top + window.scrollY;
        const room = { width: area.clientWidth - frame, height: visibleHeight() - top - besides };
        const { cols, rows } = fitted(room, cell, most);
        if (cols !== term.cols || rows !== term.rows) {
            term.resize(cols, rows);
        }
    };
    let queued = false;
    const soon = () => {
        if (!queued) {
            queued = true;
            requestAnimationFrame(() => {
                queued = false;
                size();
            });
        }
    };
    new ResizeObserver(soon).observe(area);
    new ResizeObserver(soon).observe(screen);
    window.addEventListener("resize", soon);
    window.visualViewport?.addEventListener("resize", soon);
    document.fonts?.ready.then(soon);
    size();
}
