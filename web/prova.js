// The page: one program at a time, at index.html#<program>, in a terminal beside its source.
// The program is WebAssembly for WASI; its reads of standard input wait for a line typed at the
// terminal, through WebAssembly's promise integration (JSPI), which suspends the program there.
import { keepFitted } from "./fit.js";
import { askBeforeLeaving, escapeLeaves, insertedText } from "./keys.js";
import { keepOffline } from "./offline.js";

// The programs are the nav's links, which the build writes from its list of them.
const programs = [...document.querySelectorAll("#programs a")].map((link) => link.hash.slice(1));

function chosen() {
    const name = decodeURIComponent(location.hash.slice(1));
    return programs.includes(name) ? name : programs[0];
}

// The programs compiled, each once it is first run. A module compiles while it downloads where
// the server says it is WebAssembly; from its bytes otherwise.
const compiled = new Map();
function compile(program) {
    if (!compiled.has(program)) {
        const url = `wasm/${program}.wasm`;
        const fetched = () =>
            fetch(url).then((response) => {
                if (!response.ok) {
                    throw new Error(`${url}: ${response.status} ${response.statusText}`);
                }
                return response;
            });
        compiled.set(
            program,
            WebAssembly.compileStreaming(fetched())
                .catch(async () => WebAssembly.compile(await (await fetched()).arrayBuffer()))
                .catch((e) => {
                    compiled.delete(program); // to be tried again, once the server answers
                    throw e;
                }),
        );
    }
    return compiled.get(program);
}

keepOffline();
// The program of the address starts downloading at once, beside the scripts.
compile(chosen()).catch(() => {});
// xterm.js takes the longest to load: the program runs meanwhile, and what it writes waits for
// the terminal.
const xterm = import("./xterm/xterm.js");
const [{ WASI, WASIProcExit, Fd, wasi }, { LineDiscipline }, { options }] = await Promise.all([
    import("./wasi/index.js"),
    import("./tty.js"),
    import("./terminal.js"),
]);

const status = document.getElementById("status");
const sourceName = document.getElementById("source-name");
const sourceText = document.getElementById("source-text");

let term = null;
const early = []; // what was written before the terminal was there, and whom to tell
xterm.then(({ Terminal }) => {
    const opened = new Terminal(options);
    opened.open(document.getElementById("terminal"));
    keepFitted(opened, {
        box: document.getElementById("terminal"),
        run: document.getElementById("run"),
        area: document.querySelector("main"),
        most: { cols: options.cols, rows: options.rows },
    });
    escapeLeaves(opened);
    insertedText(opened);
    opened.onData((data) => run?.tty.input(encoder.encode(data)));
    for (const [bytes, shown] of early.splice(0)) {
        opened.write(bytes, shown);
    }
    term = opened;
    term.focus();
});
// Writes to the terminal, in the order written, then calls `shown`.
function show(bytes, shown) {
    if (term) {
        term.write(bytes, shown);
    } else {
        early.push([bytes, shown]);
    }
}

// Standard input, output and error are all the terminal, as when a program is started from a
// shell: a character device, not seekable, so isatty() says yes for each.
class TerminalFd extends Fd {
    constructor(tty) {
        super();
        this.tty = tty;
    }
    fd_fdstat_get() {
        return { ret: wasi.ERRNO_SUCCESS, fdstat: new wasi.Fdstat(wasi.FILETYPE_CHARACTER_DEVICE, 0) };
    }
    fd_seek() {
        return { ret: wasi.ERRNO_SPIPE, offset: 0n };
    }
    fd_tell() {
        return { ret: wasi.ERRNO_SPIPE, offset: 0n };
    }
    fd_read(size) {
        return { ret: wasi.ERRNO_SUCCESS, data: this.tty.take(size) };
    }
    fd_write(data) {
        this.tty.output(data);
        return { ret: wasi.ERRNO_SUCCESS, nwritten: data.length };
    }
}

// The program was ended from outside: by a signal (status 128 + its number), or to start another.
class Ended extends Error {
    constructor(status) {
        super(`ended with status ${status}`);
        this.status = status;
    }
}

let run = null; // the program running: { tty, done }
// The source of the program picked last, or why it could not be had: never another's.
async function showSource(program) {
    const file = `${program}.cpp`;
    sourceName.textContent = file;
    sourceText.textContent = "";
    let text;
    try {
        const response = await fetch(`src/${file}`);
        text = response.ok ? await response.text() : `${file}: ${response.status} ${response.statusText}`;
    } catch (e) {
        text = `${file} could not be loaded: ${e.message}`;
    }
    if (sourceName.textContent === file) {
        sourceText.textContent = text;
    }
}

askBeforeLeaving(() => status.dataset.state === "running");

function setStatus(text, state) {
    status.textContent = text;
    status.dataset.state = state;
}

async function start(program) {
    if (run) {
        run.tty.stop(new Ended(137));
        await run.done;
        term?.reset();
        term?.focus();
    }
    const tty = new LineDiscipline(
        (bytes) => run === current && show(bytes),
        (signal) => tty.stop(new Ended(128 + signal)),
    );
    const current = { tty, done: null };
    run = current;
    setStatus(`${program} is running`, "running");
    current.done = (async () => {
        let exit;
        try {
            const module = await compile(program);
            if (run !== current) {
                return;
            }
            const fd = new TerminalFd(tty);
            const shim = new WASI([program], [], [fd, fd, fd]);
            const imports = { ...shim.wasiImport };
            // A read of standard input waits for a line, or the end of input; the shim then reads
            // each buffer of the read in turn, which only the first line handed over fills.
            imports.fd_read = new WebAssembly.Suspending(async (fdNumber, iovs, count, nread) => {
                if (fdNumber === 0) {
                    if (!performance.getEntriesByName("prova:first-read").length) {
                        // For the benchmark: the first prompt is in the terminal, and the program waits.
                        show(new Uint8Array(), () => performance.mark("prova:first-read"));
                    }
                    status.dataset.reading = "";
                    try {
                        await tty.readable();
                    } finally {
                        delete status.dataset.reading;
                    }
                }
                return shim.wasiImport.fd_read(fdNumber, iovs, count, nread);
            });
            const instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: imports });
            shim.inst = instance;
            await WebAssembly.promising(instance.exports._start)();
            exit = 0;
        } catch (e) {
            if (e instanceof WASIProcExit) {
                exit = e.code;
            } else if (e instanceof Ended) {
                exit = e.status;
            } else {
                if (run === current) {
                    setStatus(`${program} could not run: ${e.message}`, "failed");
                }
                return;
            }
        }
        if (run === current) {
            setStatus(`${program} exited with status ${exit}`, exit === 0 ? "success" : "failure");
            status.dataset.exit = String(exit);
        }
    })();
}

function open() {
    const program = chosen();
    for (const link of document.querySelectorAll("#programs a")) {
        if (link.hash.slice(1) === program) {
            link.setAttribute("aria-current", "page");
        } else {
            link.removeAttribute("aria-current");
        }
    }
    document.title = `${program} — prova`;
    delete status.dataset.exit;
    showSource(program);
    start(program);
}

const encoder = new TextEncoder();
// For keyboards without a Ctrl key.
for (const [id, key] of [
    ["send-eof", "\x04"],
    ["send-intr", "\x03"],
]) {
    document.getElementById(id).addEventListener("click", () => {
        run?.tty.input(encoder.encode(key));
        term?.focus();
    });
}
document.getElementById("run-again").addEventListener("click", () => open());

if (typeof WebAssembly.Suspending !== "function") {
    setStatus(
        "This browser cannot run the programs: it lacks WebAssembly's promise integration (JSPI). " +
            "The page is tested in Chromium 156 and Firefox ESR 153.",
        "failed",
    );
    showSource(chosen());
} else {
    window.addEventListener("hashchange", open);
    open();
}
