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

// The room the cells may take in `box`, within `run` (which holds it, its buttons and status),
// the whole width of `area` at most, given the height `cells` they take now.
function room({ box, run, area }, cells) {
    const style = getComputedStyle(box);
    const sides = (a, b) => parseFloat(style[a]) + parseFloat(style[b]);
    const frame = sides("paddingLeft", "paddingRight") + sides("borderLeftWidth", "borderRightWidth");
    // What `run` holds besides the cells (the box's padding, the buttons, the status), and where
    // it starts on the page: the cells take the height left below it.
    const around = run.getBoundingClientRect();
    const besides = around.height - cells;
    const top = around.top + window.scrollY;
    return { width: area.clientWidth - frame, height: visibleHeight() - top - besides };
}

// The size to open a terminal of `font` ({ family, size }) at in `place` (as keepFitted's), before
// it is there, so that it is drawn once at its size: its cell as the terminal measures it, the
// font's advance and its line's height in device pixels. Where it cannot be told, `most`.
export function openingSize(place, font, most) {
    if (typeof OffscreenCanvas !== "function") {
        return most;
    }
    const context = new OffscreenCanvas(1, 1).getContext("2d");
    context.font = `${font.size}px ${font.family}`;
    const w = context.measureText("W");
    const dpr = window.devicePixelRatio;
    const cell = {
        width: w.width,
        height: Math.ceil((w.fontBoundingBoxAscent + w.fontBoundingBoxDescent) * dpr) / dpr,
    };
    if (!(cell.width > 0 && cell.height > 0)) {
        return most;
    }
    return fitted(room(place, 0), cell, most);
}

// Sizes `terminal` (opened in `place.box`, as openingSize's) to the room there is, now and whenever
// the window, the visible part of it or the cell changes.
export function keepFitted(terminal, place, most) {
    const screen = terminal.element.querySelector(".xterm-screen");
    const size = () => {
        const cells = screen.getBoundingClientRect();
        if (cells.width === 0 || cells.height === 0) {
            return; // not laid out (hidden)
        }
        const cell = { width: cells.width / terminal.cols, height: cells.height / terminal.rows };
        const { cols, rows } = fitted(room(place, cells.height), cell, most);
        if (cols !== terminal.cols || rows !== terminal.rows) {
            terminal.resize(cols, rows);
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
    new ResizeObserver(soon).observe(place.area);
    new ResizeObserver(soon).observe(screen);
    window.addEventListener("resize", soon);
    window.visualViewport?.addEventListener("resize", soon);
    document.fonts?.ready.then(soon);
    size();
}
