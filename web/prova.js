// The page: one program at a time, at index.html#<program>, in a terminal beside its source.
// The program is WebAssembly for WASI, run in a Worker of its own (worker.js), which hands its
// output here and asks for each line it reads; the terminal and its line discipline are here.
// The source can be edited (editor.js), and the edit compiled in the page (compiler/, fetched on
// the first edit) and run in the same terminal; a link can carry an edit (link.js).
import { LineDiscipline } from "./tty.js";
import { options } from "./terminal.js";
import { keepFitted, openingSize } from "./fit.js";
import { askBeforeLeaving, escapeLeaves, insertedText } from "./keys.js";
import { keepOffline } from "./offline.js";
import { editor } from "./editor.js";
import { opening, parseHash, shareHash } from "./link.js";
import { savedEdit, saveEdit } from "./storage.js";
import { form, programWorker } from "./start.js";

// The programs are the nav's links, which the build writes from its list of them.
const programs = [...document.querySelectorAll("#programs a")].map((link) => link.hash.slice(1));

// The program of the address, and the source its link carries (null: none).
const chosen = () => parseHash(location.hash, programs);

// The programs compiled, each by the Worker of its first run, which fetches and compiles it in its
// own thread while this one loads and opens the terminal, and hands it here to be run again.
const compiled = new Map();
// The first run, which the page's head started (early.js) for the address's program, and what
// its Worker said meanwhile: taken by the first start of that program's shipped build.
let firstRun = globalThis.provaFirstRun ?? null;
delete globalThis.provaFirstRun;

// xterm.js takes the longest to load (the page's head started its evaluation): the program runs
// meanwhile, and what it writes waits for the terminal.
const xterm = import("./xterm/xterm.js");

const status = document.getElementById("status");
const sourceName = document.getElementById("source-name");
const sourceText = document.getElementById("source-text");

let term = null;
const early = []; // what was written before the terminal was there, and whom to tell
// Settled once the terminal is open, or could not be.
const termOpened = xterm.then(({ Terminal }) => {
    const place = {
        box: document.getElementById("terminal"),
        run: document.getElementById("run"),
        area: document.querySelector("main"),
    };
    const most = { cols: options.cols, rows: options.rows };
    // Opened at the size it is fitted to, rather than resized (laid out and drawn again) at once.
    const size = openingSize(place, { family: options.fontFamily, size: options.fontSize }, most);
    const opened = new Terminal({ ...options, ...size });
    opened.open(place.box);
    keepFitted(opened, place, most);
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

// The shipped source of each program, as last fetched: fetched each time it is shown, from the
// service worker's cache of this page's release where there is one.
const shipped = new Map();
async function shippedSource(program) {
    const file = `${program}.cpp`;
    const response = await fetch(`src/${file}`);
    if (!response.ok) {
        throw new Error(`${file}: ${response.status} ${response.statusText}`);
    }
    shipped.set(program, await response.text());
    return shipped.get(program);
}

let shown = null; // the program whose source the editor holds
// Whether the editor's text is the shipped source, said beside it.
function markChanged() {
    const state = document.getElementById("edit-state");
    const known = shipped.get(shown);
    if (known === undefined) {
        return;
    }
    if (sourceText.value === known) {
        state.textContent = "As shipped.";
        delete state.dataset.changed;
    } else {
        state.textContent = "Changed: Reset gives the shipped source back.";
        state.dataset.changed = "";
    }
}

// The editor gets `text` (null: the shipped source) for `program`, the last picked: never
// another's source. Why it could not be had, where it could not.
async function showSource(program, text) {
    const file = `${program}.cpp`;
    shown = program;
    sourceName.textContent = file;
    sourceText.value = text ?? "";
    document.getElementById("edit-state").textContent = "";
    let known;
    try {
        // Fetched once the terminal is open (at once, after the first time), so that the fetch
        // and the layout of the text come after the program's start.
        await termOpened.catch(() => {});
        known = await shippedSource(program);
    } catch (e) {
        known = `${file} could not be loaded: ${e.message}`;
    }
    if (shown === program) {
        if (text === null) {
            sourceText.value = known;
        }
        markChanged();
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

// Runs `program`: its shipped build, or `module` (a promise of one) compiled in the page from an
// edit, after `before` (the compiler's warnings) in the terminal.
function start(program, { module = null, before = "" } = {}) {
    if (run) {
        stop(run);
        early.length = 0;
        term?.reset();
        term?.focus();
    }
    ++compiles; // a compile asked for before is not run
    if (before) {
        show(encoder.encode(before.replaceAll("\n", "\r\n")));
    }
    // A program not compiled yet, its Worker fetches and compiles.
    const given = module ?? compiled.get(program) ?? null;
    const first = firstRun;
    firstRun = null;
    const taken = first?.program === program && module === null ? first : null;
    if (first && !taken) {
        first.worker.terminate();
    }
    const worker = taken?.worker ?? programWorker(program, { fetched: given === null, edited: module !== null });
    const current = { program, worker, tty: null, ended: false };
    const tty = new LineDiscipline(
        (bytes) => run === current && show(bytes),
        (signal) => end(current, 128 + signal),
    );
    current.tty = tty;
    run = current;
    setStatus(`${program} is running`, "running");
    if (module) {
        status.dataset.compiled = "";
    } else {
        delete status.dataset.compiled;
    }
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
    for (const event of taken?.said ?? []) {
        (event.type === "error" ? worker.onerror : worker.onmessage)(event);
    }
    if (given) {
        Promise.resolve(given).then(
            (ready) => worker.postMessage({ module: ready }),
            (e) => worker.onmessage({ data: { failed: e.message } }),
        );
    }
}

// The compiler, in a module Worker of its own (compiler/compile-worker.js, which lists its
// messages), started on the first edit and warmed up while the learner types. Edits run only
// where the engine has WebAssembly's promise integration: the page's compiler gives plain modules.
const canEdit = typeof WebAssembly.Suspending === "function";
let compiler = null;
const asked = new Map(); // the compiles asked for, by id: their resolve and reject
let compiles = 0; // the last compile asked for; any other's result is dropped
function compilerWorker() {
    if (compiler === null && canEdit) {
        compiler = new Worker("compiler/compile-worker.js", { type: "module" });
        compiler.onmessage = ({ data }) => {
            const waiting = asked.get(data.id);
            if (data.type === "progress") {
                if (status.dataset.state === "compiling" && data.total) {
                    const mb = (n) => (n / 1e6).toFixed(0);
                    setStatus(`loading the compiler: ${mb(data.done)} of ${mb(data.total)} MB`, "compiling");
                }
            } else if (data.type === "compiled" && waiting) {
                asked.delete(data.id);
                waiting.resolve(data);
                // Fetched past the service worker, where it did not serve this page yet: once a
                // compile has used every file of it, for the worker to keep.
                if (navigator.serviceWorker && !navigator.serviceWorker.controller) {
                    navigator.serviceWorker.ready.then((r) => r.active?.postMessage({ keep: "compiler" }));
                }
            } else if (data.type === "failed" && waiting) {
                asked.delete(data.id);
                waiting.reject(new Error(data.message));
            }
        };
        compiler.onerror = (e) => {
            e.preventDefault();
            for (const { reject } of asked.values()) {
                reject(new Error(e.message || "the compiler's Worker failed"));
            }
            asked.clear();
            compiler = null;
        };
        compiler.postMessage({ type: "warm" });
    }
    return compiler;
}

// The last module compiled from an edit, to run again while the edit stays as it is.
let lastBuilt = null; // { program, source, module }

// Compiles the editor's source and runs it in the terminal; a failed compile shows clang's
// messages there instead, and says so.
async function compileAndRun() {
    const program = shown;
    const source = sourceText.value;
    if (!canEdit) {
        setStatus("this browser cannot compile an edit (see beside the source)", "failed");
        return;
    }
    if (lastBuilt?.program === program && lastBuilt.source === source) {
        start(program, { module: Promise.resolve(lastBuilt.module), before: lastBuilt.before });
        return;
    }
    if (run) {
        stop(run);
        early.length = 0;
        term?.reset();
    }
    const id = ++compiles;
    delete status.dataset.exit;
    delete status.dataset.compiled;
    setStatus(`compiling ${program}.cpp`, "compiling");
    let result;
    try {
        const worker = compilerWorker();
        result = await new Promise((resolve, reject) => {
            asked.set(id, { resolve, reject });
            worker.postMessage({ type: "compile", id, name: program, source, columns: term?.cols ?? options.cols });
        });
    } catch (e) {
        if (id === compiles) {
            setStatus(`the compiler could not run: ${e.message}`, "failed");
        }
        return;
    }
    if (id !== compiles) {
        return; // another program, or another compile, since
    }
    if (result.wasm === null) {
        show(encoder.encode(result.diagnostics.replaceAll("\n", "\r\n")));
        setStatus(result.outOfMemory ?? `${program}.cpp did not compile`, "failure");
        return;
    }
    let module;
    try {
        module = await WebAssembly.compile(result.wasm);
    } catch (e) {
        setStatus(`${program} could not run: ${e.message}`, "failed");
        return;
    }
    lastBuilt = { program, source, module, before: result.diagnostics };
    if (id === compiles) {
        start(program, { module: Promise.resolve(module), before: result.diagnostics });
    }
}

function open() {
    const { program, source: linked } = chosen();
    for (const link of document.querySelectorAll("#programs a")) {
        if (link.hash.slice(1) === program) {
            link.setAttribute("aria-current", "page");
        } else {
            link.removeAttribute("aria-current");
        }
    }
    document.title = `${program} — prova`;
    delete status.dataset.exit;
    document.getElementById("share-box").hidden = true;
    document.getElementById("share-said").textContent = "";
    const saved = savedEdit(program);
    const { text, save } = opening({
        linked,
        saved,
        ask: () =>
            confirm(
                `The link holds another source of ${program}.cpp. Open it in place of your saved edit, which is lost?`,
            ),
    });
    if (save) {
        saveEdit(program, text);
    }
    if (linked !== null) {
        // The edit is kept now: a reload opens it without asking again.
        history.replaceState(null, "", `#${program}`);
    }
    const showing = showSource(program, text);
    if (text === null) {
        start(program);
    } else if (canEdit) {
        compileAndRun();
    } else {
        // Nothing runs that is not the source shown.
        if (run) {
            stop(run);
            term?.reset();
        }
        setStatus("this browser cannot compile an edit (see beside the source)", "failed");
    }
    return showing;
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
// Run again runs what the editor holds: the shipped program, or the edit, compiled.
function runAgain() {
    if (!shipped.has(shown) || sourceText.value === shipped.get(shown)) {
        showSource(shown, null);
        start(shown);
    } else {
        compileAndRun();
    }
}
document.getElementById("run-again").addEventListener("click", runAgain);

editor(sourceText, { run: compileAndRun });
document.getElementById("edit-note").hidden = canEdit;
sourceText.readOnly = !canEdit;
sourceText.addEventListener("input", () => {
    compilerWorker();
    const known = shipped.get(shown);
    if (known !== undefined) {
        saveEdit(shown, sourceText.value === known ? null : sourceText.value);
    }
    markChanged();
});
document.getElementById("compile-run").addEventListener("click", compileAndRun);
document.getElementById("reset").addEventListener("click", () => {
    const known = shipped.get(shown);
    if (known !== undefined) {
        sourceText.value = known;
        saveEdit(shown, null);
        markChanged();
        start(shown);
    }
});
document.getElementById("share").addEventListener("click", async () => {
    const link = new URL(shareHash(shown, sourceText.value), location.href).href;
    const said = document.getElementById("share-said");
    const box = document.getElementById("share-box");
    const field = document.getElementById("share-link");
    try {
        await navigator.clipboard.writeText(link);
        said.textContent = "The link to this source is copied.";
        box.hidden = true;
    } catch {
        // No clipboard (a page on plain HTTP, or one refused): the link, to copy by hand.
        said.textContent = "";
        field.value = link;
        box.hidden = false;
        field.focus();
        field.select();
    }
});

window.addEventListener("hashchange", open);
open();
