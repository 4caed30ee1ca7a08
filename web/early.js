// The first program's run, started from the page's head as the page is read (the build writes
// this script there, inline): its Worker fetches and compiles the program while the page is laid
// out and xterm.js is evaluated, rather than after. In Firefox and WebKit a Worker's fetches go
// through the page's thread, which is free only that early. prova.js takes the run over (with what
// the program said meanwhile) when it starts the address's program, and ends it if it does not.
import { parseHash } from "./link.js";
import { savedEdit } from "./storage.js";
import { programWorker } from "./start.js";

// The programs, as the build lists them (the nav is not read yet).
const programs = document.currentScript.dataset.programs.split(" ");
const { program, source } = parseHash(location.hash, programs);
// No Worker runs from a file's address; an edit, linked or kept, is compiled first.
if (location.protocol !== "file:" && source === null && savedEdit(program) === null) {
    const worker = programWorker(program, { fetched: true, edited: false });
    const said = [];
    worker.onmessage = (event) => said.push(event);
    worker.onerror = (event) => {
        event.preventDefault(); // prova.js says it, under the program's name
        said.push(event);
    };
    globalThis.provaFirstRun = { program, worker, said };
}
