// What the page starts from its head as it is read (the build writes this script there, inline):
// the terminal's font, as the page's monospace font; xterm.js's evaluation, once it is fetched;
// and the first program's run, whose Worker compiles and starts the program while the page is
// laid out and the terminal opened, rather than after.
// The program's bytes are fetched here, at once, beside the Worker's script rather than after it:
// in Firefox and WebKit a Worker's fetches go through the page's thread, which is free only that
// early. prova.js takes the run over (with what the program said meanwhile) when it starts the
// address's program, and ends it if it does not.
import { parseHash } from "./link.js";
import { savedEdit } from "./storage.js";
import { fetchProgram } from "./fetch-program.js";
import { programUrl, programWorker } from "./start.js";
import { options } from "./terminal.js";

// Set before the page is first styled (prova.css reads them), from terminal.js alone.
document.documentElement.style.setProperty("--mono", options.fontFamily);
document.documentElement.style.setProperty("--mono-size", `${options.fontSize}px`);

// The terminal's script, which prova.js imports too, is evaluated before prova.js runs: the page's
// first layout and the terminal's then come in one go.
if (location.protocol !== "file:") {
    import("./xterm/xterm.js").catch(() => {}); // prova.js says why it could not load
}

// The programs, as the build lists them (the nav is not read yet).
const programs = document.currentScript.dataset.programs.split(" ");
const { program, source } = parseHash(location.hash, programs);
// No Worker runs from a file's address; an edit, linked or kept, is compiled first.
if (location.protocol !== "file:" && source === null && savedEdit(program) === null) {
    const worker = programWorker(program, { fetched: false, edited: false });
    const said = [];
    worker.onmessage = (event) => said.push(event);
    worker.onerror = (event) => {
        event.preventDefault(); // prova.js says it, under the program's name
        said.push(event);
    };
    globalThis.provaFirstRun = { program, worker, said };
    fetchProgram(programUrl(program))
        .then((response) => response.arrayBuffer())
        .then(
            (bytes) => worker.postMessage({ module: bytes }, [bytes]),
            (e) => worker.postMessage({ unloaded: e.message }),
        );
}
