// @ts-check
// What a Linux terminal in canonical mode does between the keyboard, the screen and a program
// (stty sane, with iutf8): it echoes each key as it comes, edits the line being typed, and hands
// the program whole lines; the program's line ends reach the screen as CR LF.

const NL = 0x0a;
const CR = 0x0d;
const TAB = 0x09;
const BS = 0x08;
const INTR = 0x03; // Ctrl-C
const QUIT = 0x1c; // Ctrl-backslash
const EOF = 0x04; // Ctrl-D
const ERASE = 0x7f; // Backspace
const KILL = 0x15; // Ctrl-U
const WERASE = 0x17; // Ctrl-W
const SUSP = 0x1a; // Ctrl-Z: nothing to stop the program into here
const START = 0x11; // Ctrl-Q
const STOP = 0x13; // Ctrl-S
const MAX_LINE = 4095; // what Linux takes in one line before the line end

const SIGINT = 2;
const SIGQUIT = 3;

const isContinuation = (b) => (b & 0xc0) === 0x80;
const isControl = (b) => b < 0x20 || b === 0x7f;
const isWordByte = (b) =>
    (b >= 0x30 && b <= 0x39) || (b >= 0x41 && b <= 0x5a) || (b >= 0x61 && b <= 0x7a) || b === 0x5f;

export class LineDiscipline {
    /**
     * @param {(bytes: Uint8Array) => void} screen shows bytes
     * @param {(signal: number) => void} signal is told of Ctrl-C (SIGINT, 2) and Ctrl-\ (SIGQUIT, 3)
     */
    constructor(screen, signal) {
        this.screen = screen;
        this.signal = signal;
        /** @type {number[]} */
        this.line = []; // the line being typed, in bytes
        /** @type {Uint8Array[]} */
        this.lines = []; // lines handed over and not read yet; an empty one is the end of input
        this.offset = 0; // how much of the first of them was read
        this.readDone = false; // the read under way has taken a line's end already
        this.column = 0; // where the cursor is, as Linux counts it
        this.canonColumn = 0; // where the line being typed started
        /** @type {{ resolve: (value: void) => void, reject: (reason: unknown) => void } | null} */
        this.waiting = null; // the read that waits for a line
        /** @type {unknown} */
        this.stopped = null; // why the program was ended, once it was
    }

    /**
     * The program's output, line ends made CR LF on the way (onlcr).
     * @param {Iterable<number>} bytes
     */
    output(bytes) {
        const shown = [];
        for (const b of bytes) {
            if (b === NL) {
                shown.push(CR, NL);
                this.column = this.canonColumn = 0;
            } else {
                shown.push(b);
                if (b === CR) {
                    this.column = this.canonColumn = 0;
                } else if (b === BS) {
                    this.column = Math.max(0, this.column - 1);
                } else if (b === TAB) {
                    this.column = (this.column | 7) + 1;
                } else if (!isControl(b) && !isContinuation(b)) {
                    this.column += 1;
                }
            }
        }
        this.screen(Uint8Array.from(shown));
    }

    echo(b) {
        if (isControl(b) && b !== TAB && b !== NL) {
            this.output([0x5e, b ^ 0x40]); // ^X
        } else {
            this.output([b]);
        }
    }

    /**
     * Bytes typed (what the terminal sends for each key, a paste's bytes in one go).
     * @param {Uint8Array} bytes
     */
    input(bytes) {
        for (let b of bytes) {
            if (b === INTR || b === QUIT) {
                this.echo(b);
                this.line = [];
                this.lines = [];
                this.offset = 0;
                this.signal(b === INTR ? SIGINT : SIGQUIT);
                continue;
            }
            if (b === SUSP || b === START || b === STOP) {
                continue;
            }
            if (b === CR) {
                b = NL; // icrnl: Enter sends CR
            }
            if (b === ERASE) {
                this.erase();
            } else if (b === KILL) {
                while (this.line.length > 0) {
                    this.erase();
                }
            } else if (b === WERASE) {
                this.eraseWord();
            } else if (b === EOF) {
                this.handOver(); // not echoed; at a line's start, the end of input
            } else if (b === NL) {
                this.line.push(NL);
                this.echo(NL);
                this.handOver();
            } else if (this.line.length < MAX_LINE) {
                if (this.line.length === 0) {
                    this.canonColumn = this.column;
                }
                this.line.push(b);
                this.echo(b);
            }
        }
    }

    handOver() {
        this.lines.push(Uint8Array.from(this.line));
        this.line = [];
        if (this.waiting) {
            const { resolve } = this.waiting;
            this.waiting = null;
            resolve();
        }
    }

    // Erases the last character typed: all its bytes, and on the screen the columns it took.
    erase() {
        if (this.line.length === 0) {
            return;
        }
        let b;
        do {
            b = this.line.pop();
        } while (isContinuation(b) && this.line.length > 0);
        if (b === TAB) {
            // Back to where the tab started: the column after what is left of the line.
            let column = this.canonColumn;
            for (const c of this.line) {
                if (c === TAB) {
                    column = (column | 7) + 1;
                } else if (isControl(c)) {
                    column += 2;
                } else if (!isContinuation(c)) {
                    column += 1;
                }
            }
            this.output(new Array(Math.max(0, this.column - column)).fill(BS));
        } else if (isControl(b)) {
            this.output([BS, 0x20, BS, BS, 0x20, BS]);
        } else {
            this.output([BS, 0x20, BS]);
        }
    }

    // Erases the blanks and signs before the cursor, then the word before them.
    eraseWord() {
        let seenWord = false;
        while (this.line.length > 0) {
            const b = this.line[this.line.length - 1];
            if (isWordByte(b) || b >= 0x80) {
                seenWord = true;
            } else if (seenWord) {
                break;
            }
            this.erase();
        }
    }

    /**
     * A read of the program: resolves once a line or the end of input is there to take, or is
     * rejected with the reason given to stop().
     * @returns {Promise<void>}
     */
    readable() {
        this.readDone = false;
        if (this.stopped) {
            return Promise.reject(this.stopped);
        }
        if (this.lines.length > 0) {
            return Promise.resolve();
        }
        return new Promise((resolve, reject) => {
            this.waiting = { resolve, reject };
        });
    }

    /**
     * Ends the program's reads, the one waiting and those to come, with `reason`; the first
     * reason given stays.
     * @param {unknown} reason
     */
    stop(reason) {
        this.stopped ??= reason;
        if (this.waiting) {
            const { reject } = this.waiting;
            this.waiting = null;
            reject(reason);
        }
    }

    /**
     * Up to `size` bytes of the line handed over first; a read takes one line at most, so once
     * that line's end was taken the rest of the read gets nothing.
     * @param {number} size
     * @returns {Uint8Array}
     */
    take(size) {
        if (this.readDone || this.lines.length === 0 || size === 0) {
            return new Uint8Array();
        }
        const first = this.lines[0];
        const part = first.subarray(this.offset, this.offset + size);
        this.offset += part.length;
        if (this.offset === first.length) {
            this.lines.shift();
            this.offset = 0;
            this.readDone = true;
        }
        return part;
    }
}
