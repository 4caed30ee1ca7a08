// The page: one program at a time, at index.html#<program>, in a terminal beside its source.
// The program is WebAssembly for WASI, run in a Worker of its own (worker.js), which hands its
// output here and asks for each line it reads; the terminal and its line discipline are here.
import { LineDiscipline } from "./tty.js";
import { options } from "./terminal.js";
import { keepFitted } from "./fit.js";
import { askBeforeLeaving, escapeLeaves, insertedText } from "./keys.js";
import { keepOffline } from "./offline.js";

// The programs are the nav's links, which the build writes from its list of them.
const programs = [...document.querySelectorAll("#programs a")].map((link) => link.hash.slice(1));

function chosen() {
    const name = decodeURIComponent(location.hash.slice(1));
    return programs.includes(name) ? name : programs[0];
}

// The form of the programs the Worker runs: where the engine has WebAssembly's promise integration
// (JSPI), the one whose reads it suspends; elsewhere their Asyncify form, which only these engines
// fetch. The address may name one (?engine=asyncify, for the checks of that form in an engine that
// has both).
const form =
    new URLSearchParams(location.search).get("engine") ??
    (typeof WebAssembly.Suspending === "function" ? "jspi" : "asyncify");

// The programs compiled, each by the Worker of its first run, which fetches and compiles it in its
// own thread while this one loads and opens the terminal, and hands it here to be run again.
const compiled = new Map();
const url = (program) => (form === "asyncify" ? `wasm/asyncify/${program}.wasm` : `wasm/${program}.wasm`);

// xterm.js takes the longest to load: the program runs meanwhile, and what it writes waits for
// the terminal.
const xterm = import("./xterm/xterm.js");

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

let run = null; // the program running, or the last one run: { program, worker, tty, ended }

// Stops the run at once, wherever the program is, reading or computing.
function stop(current) {
    current.worker.terminate();
    current.tty.stop(new Error("ended"));
    current.ended = true;
}

// The run has ended with status `exit` (the program's, or 128 + a signal's number).
function end(current, exit) {
    if (!current.ended) {
        stop(current);
        delete status.dataset.reading;
        setStatus(`${current.program} exited with status ${exit}`, exit === 0 ? "success" : "failure");
        status.dataset.exit = String(exit);
    }
}

function start(program) {
    if (run) {
        stop(run);
        early.length = 0;
        term?.reset();
        term?.focus();
    }
    // What to run is the Worker's name; a program not compiled yet, it fetches and compiles.
    const module = compiled.get(program);
    const asyncify = form === "asyncify";
    const name = JSON.stringify({ program, asyncify, url: module ? null : url(program) });
    const worker = new Worker("worker.js", { type: "module", name });
    const current = { program, worker, tty: null, ended: false };
    const tty = new LineDiscipline(
        (bytes) => run === current && show(bytes),
        (signal) => end(current, 128 + signal),
    );
    current.tty = tty;
    run = current;
    setStatus(`${program} is running`, "running");
    worker.onmessage = ({ data }) => {
        if ("compiled" in data) {
            compiled.set(program, data.compiled);
            return;
        }
        if (!("output" in data)) {
            keepOffline(form); // once a program has started, not to slow its start by fetching every file
        }
        if (run !== current || current.ended) {
            return;
        }
        if ("output" in data) {
            tty.output(data.output);
        } else if ("read" in data) {
            if (!performance.getEntriesByName("prova:first-read").length) {
                // For the benchmark: the first prompt is in the terminal, and the program waits.
                show(new Uint8Array(), () => performance.mark("prova:first-read"));
            }
            status.dataset.reading = "";
            tty.readable().then(
                () => {
                    delete status.dataset.reading;
                    worker.postMessage({ line: tty.take(data.read) });
                },
                () => {}, // ended meanwhile
            );
        } else if ("exit" in data) {
            end(current, data.exit);
        } else {
            stop(current);
            setStatus(`${program} could not run: ${data.failed}`, "failed");
        }
    };
    worker.onerror = (e) => {
        e.preventDefault();
        worker.onmessage({ data: { failed: e.message || "its Worker failed" } });
    };
    if (module) {
        worker.postMessage({ module });
    }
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

window.addEventListener("hashchange", open);
open();
