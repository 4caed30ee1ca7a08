// The page in a real browser, headless: for each screen of screens.mjs, opens the program's
// address, types the keys as a person does (or pastes them), once the prompt shows and the
// program reads, and
// compares the terminal's rows (its screen-reader text) and the exit status with the screen
// expected. The page is served from its folder by a plain static server on loopback.
//   node web/check.mjs --browser chromium|firefox|webkit --page DIR --modules NODE_MODULES [--shots DIR]
//       [--only NAME] [--fault erase-byte] [--expect-failure NAME] [--at-once N] [--engine asyncify]
// --shots keeps a screenshot of each program; --fault serves the page with a fault made on
// purpose; with --expect-failure the check passes only if screen NAME, and only it, fails.
// --engine asyncify runs the programs' Asyncify form where the engine has both (the address's
// ?engine=asyncify). --linked opens each program by a link that carries its shipped source, which
// the page must compile itself and run as the shipped build runs. --only takes names with commas. The screens are shared among N browsers at once (4 by default), each with one page, since a
// browser gives the keys to one page only, the one in front: most of a screen's time is the
// browser waiting on the program and the keys, not working.

import { createRequire } from "node:module";
import { execFileSync } from "node:child_process";
import { mkdir, readFile, readdir } from "node:fs/promises";
import { join, resolve } from "node:path";
import { parseArgs } from "node:util";
import { launch, serve, withFault } from "./local.mjs";
import { screens } from "./screens.mjs";
import { shareHash } from "./link.js";

const { values: options } = parseArgs({
    options: {
        browser: { type: "string" },
        page: { type: "string" },
        modules: { type: "string" },
        shots: { type: "string" },
        only: { type: "string" },
        fault: { type: "string" },
        "expect-failure": { type: "string" },
        "at-once": { type: "string", default: "4" },
        engine: { type: "string" },
        linked: { type: "boolean", default: false },
    },
});
const require = createRequire(join(resolve(options.modules), "resolve.js"));
const puppeteer = require("puppeteer-core");

// Deadlines, in milliseconds: a prompt or the program's end, and the rows settling after it.
const PROMPT_DEADLINE = 15000;
// A linked program's start: the compiler fetched (27 MB), loaded and run first.
const COMPILED_DEADLINE = 120000;
const EXIT_DEADLINE = 15000;
const ROWS_DEADLINE = 5000;

// Faults made on purpose, each a change to one file of the page as it is served (prova.js holds
// the page's modules, bundled).
const faults = {
    // Backspace erases a byte, not a whole character.
    "erase-byte": ["prova.js", "} while (isContinuation(b) && this.line.length > 0);", "} while (false);"],
    // The Asyncify form's program is started again from its beginning after a read, not rewound.
    "no-rewind": ["worker.js", "exports.asyncify_start_rewind(saved);", ""],
    // Ctrl-C says the program ended, and leaves its Worker running.
    "no-terminate": ["prova.js", "current.worker.terminate();", ""],
    // A link's source is shown, and the shipped build run in its place.
    "link-runs-shipped": [
        "prova.js",
        "} else if (canEdit) {\n    compileAndRun();",
        "} else if (canEdit) {\n    start(program);",
    ],
};
// The form of the programs the page should fetch: the one named, or the one the engine can run
// (WebKitGTK has no JSPI, Debian's Chromium and Firefox have).
const form = options.engine ?? (options.browser === "webkit" ? "asyncify" : "jspi");
const served = new Set(); // the forms of the programs the page fetched

const root = resolve(options.page);
// The page's files as served: the programs' forms fetched are noted, and the fault made.
function pageFile(path, bytes) {
    const program = path.match(/^\/wasm\/(asyncify\/)?[^/]+\.wasm$/);
    if (program) {
        served.add(program[1] ? "asyncify" : "jspi");
    }
    return withFault(options.fault, faults[options.fault], path, bytes);
}
const { server, base } = await serve(root, pageFile);

// The page's address, for the program named, at `at` (the page's server, or another); with
// --linked, a link with the program's shipped source.
const sources = Object.fromEntries(
    await Promise.all(
        (await readdir(join(root, "src"))).map(async (file) => [
            file.replace(/\.cpp$/, ""),
            await readFile(join(root, "src", file), "utf8"),
        ]),
    ),
);
const address = (program, at = base, linked = false) =>
    `${at}/index.html${options.engine ? `?engine=${options.engine}` : ""}` +
    (linked ? shareHash(program, sources[program]) : `#${program}`);

// The rows a terminal shows for these bytes (UTF-8): line ends, carriage returns, backspaces
// and tabs move the cursor, everything else takes a cell; a byte that starts no UTF-8 character
// shows as nothing, as xterm.js shows it. Rows end at their last cell written; the empty rows
// after the last one written are left out.
function rowsOf(screen) {
    const text = new TextDecoder().decode(Uint8Array.from(screen, (c) => c.charCodeAt(0))).replaceAll("\ufffd", "");
    const rows = [[]];
    let row = 0;
    let column = 0;
    for (const c of text) {
        if (c === "\n") {
            rows[++row] ??= [];
        } else if (c === "\r") {
            column = 0;
        } else if (c === "\b") {
            column = Math.max(0, column - 1);
        } else if (c === "\t") {
            column = (column | 7) + 1;
        } else {
            while (rows[row].length < column) {
                rows[row].push(" ");
            }
            rows[row][column++] = c;
        }
    }
    return trimmed(rows.map((cells) => cells.join("")));
}

function trimmed(rows) {
    const kept = [...rows];
    while (kept.length > 0 && kept[kept.length - 1].trim() === "") {
        kept.pop();
    }
    return kept;
}

// The terminal's rows as a screen reader reads them (an empty row as a blank), without the
// empty rows at the end.
const rowsShown = (page) =>
    page
        .$$eval(".xterm-accessibility-tree > div", (divs) => divs.map((d) => d.textContent.replaceAll("\u00a0", " ")))
        .then((rows) => trimmed(rows.map((row) => (row === " " ? "" : row))));

// The rows shown once they are `want`, or those shown after ROWS_DEADLINE: the screen-reader rows
// follow the screen a moment later.
async function settledRows(page, want) {
    const end = Date.now() + ROWS_DEADLINE;
    for (;;) {
        const shown = await rowsShown(page);
        if (JSON.stringify(shown) === JSON.stringify(want) || Date.now() >= end) {
            return shown;
        }
        await new Promise((done) => setTimeout(done, 100));
    }
}

// Waits for what `test` says, in the page, till `deadline`; a time-out says what was waited for.
async function until(page, what, deadline, test, ...args) {
    try {
        await page.waitForFunction(test, { timeout: deadline, polling: 50 }, ...args);
    } catch (e) {
        if (e.name === "TimeoutError") {
            throw new Error(
                `time-out after ${deadline} ms waiting for ${what}; the rows: ${JSON.stringify(await rowsShown(page))}`,
            );
        }
        throw e;
    }
}

const keys = {
    "\n": ["Enter"],
    "\t": ["Tab"],
    "\x7f": ["Backspace"],
    "\x01": ["Control", "KeyA"],
    "\x04": ["Control", "KeyD"],
    "\x03": ["Control", "KeyC"],
    "\x1c": ["Control", "Backslash"],
    "\x15": ["Control", "KeyU"],
    "\x17": ["Control", "KeyW"],
};
async function type(page, text) {
    for (const c of text) {
        const key = keys[c];
        if (!key && c > "\x7f" && options.browser === "chromium") {
            // A key that gives a character outside ASCII, as on a keyboard that has one; puppeteer
            // would insert the text instead, which xterm.js in screen-reader mode leaves aside.
            const cdp = await page.createCDPSession();
            await cdp.send("Input.dispatchKeyEvent", { type: "keyDown", key: c, text: c, unmodifiedText: c });
            await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", key: c });
            await cdp.detach();
        } else if (!key) {
            await page.keyboard.type(c);
        } else if (key.length === 1) {
            await page.keyboard.press(key[0]);
        } else {
            await page.keyboard.down(key[0]);
            await page.keyboard.press(key[1]);
            await page.keyboard.up(key[0]);
        }
    }
}

async function check(page, screen) {
    await page.goto("about:blank");
    await page.goto(address(screen.program, base, options.linked));
    await until(
        page,
        options.linked ? "the program to be compiled and start" : "the program to start",
        options.linked ? COMPILED_DEADLINE : PROMPT_DEADLINE,
        () =>
            (document.querySelector(".xterm-accessibility-tree") &&
                document.getElementById("status").dataset.state === "running") ||
            "exit" in document.getElementById("status").dataset,
    );
    for (const [prompt, typed, how] of screen.steps) {
        await until(
            page,
            `the prompt "${prompt}" and a read`,
            PROMPT_DEADLINE,
            (prompt) => {
                const rows = [...document.querySelectorAll(".xterm-accessibility-tree > div")]
                    .map((d) => d.textContent.replaceAll("\u00a0", " "))
                    .filter((r) => r.trim() !== "");
                return (
                    "reading" in document.getElementById("status").dataset &&
                    rows.length > 0 &&
                    rows[rows.length - 1].endsWith(prompt)
                );
            },
            prompt,
        );
        if (how === "pasted") {
            await page.$eval(
                ".xterm-helper-textarea",
                (area, text) => {
                    const data = new DataTransfer();
                    data.setData("text/plain", text);
                    const paste = new ClipboardEvent("paste", { bubbles: true, cancelable: true });
                    // Firefox keeps no clipboardData given to a page's own event.
                    Object.defineProperty(paste, "clipboardData", { value: data });
                    area.dispatchEvent(paste);
                },
                typed,
            );
        } else if (how === "buttons") {
            for (const c of typed) {
                await page.click({ "\x04": "#send-eof", "\x03": "#send-intr" }[c]);
            }
        } else {
            await type(page, typed);
        }
    }
    await until(page, "the program's end", EXIT_DEADLINE, () => "exit" in document.getElementById("status").dataset);
    const [status, compiled] = await page.$eval("#status", (s) => [Number(s.dataset.exit), "compiled" in s.dataset]);
    const want = rowsOf(screen.screen);
    const shown = await settledRows(page, want);
    const faults = [];
    // The program's source beside it, the file's own text under its name.
    const [name, text] = await page.$eval("#source", (s) => [
        s.querySelector("h2").textContent,
        s.querySelector("textarea").value,
    ]);
    const source = await readFile(new URL(`../_prova/${screen.program}.cpp`, import.meta.url), "utf8");
    if (name !== `${screen.program}.cpp` || text !== source) {
        faults.push(`the source shown is not _prova/${screen.program}.cpp: "${name}", ${text.length} characters`);
    }
    if (JSON.stringify(shown) !== JSON.stringify(want)) {
        faults.push(
            `the rows, after ${ROWS_DEADLINE} ms:\n    shown:    ${JSON.stringify(shown)}\n    expected: ${JSON.stringify(want)}`,
        );
    }
    if (status !== screen.status) {
        faults.push(`exit status ${status}, expected ${screen.status}`);
    }
    if (compiled !== options.linked) {
        faults.push(
            options.linked ? "the program run is not the one compiled in the page" : "a program compiled in the page",
        );
    }
    return faults;
}

// The other ways to a program: picked from the list, and run again.
async function picked(page) {
    const swap = screens.find((s) => s.name === "SwapNumbers");
    await page.goto("about:blank");
    await page.goto(address("hello_words"));
    await until(page, "hello_words' end", EXIT_DEADLINE, () => "exit" in document.getElementById("status").dataset);
    await page.click('#programs a[href="#swap_numbers"]');
    const faults = [];
    for (const how of ["picked", "run again"]) {
        if (how === "run again") {
            // What the status said before is no answer.
            await page.evaluate(() => (document.getElementById("status").textContent = ""));
            await page.click("#run-again");
        }
        await until(
            page,
            `swap_numbers' end, ${how}`,
            EXIT_DEADLINE,
            () => document.getElementById("status").textContent === "swap_numbers exited with status 0",
        );
        const shown = await settledRows(page, rowsOf(swap.screen));
        if (JSON.stringify(shown) !== JSON.stringify(rowsOf(swap.screen))) {
            faults.push(`${how}, the rows: ${JSON.stringify(shown)}`);
        }
    }
    const [url, source] = await page.evaluate(() => [
        location.href,
        document.getElementById("source-name").textContent,
    ]);
    if (!url.endsWith("#swap_numbers") || source !== "swap_numbers.cpp") {
        faults.push(`the address is ${url}, the source shown ${source}`);
    }
    return faults;
}

// A program that computes forever, ended by Ctrl-C (the key, or the page's button) or Ctrl-\ as it
// does: the page answers all the while, shows the signal's status, and the program stops (the
// browser's processes soon use less than a third of a core). None of the five programs
// loops, so a server of its own serves, as hello_words in both forms, a program that writes a
// prompt and then counts for ever, made here with binaryen.
const BUSY_WINDOW = 500; // milliseconds the browser's CPU time is counted over
const STOP_DEADLINE = 10000; // for the program to stop, on a busy machine
const busyProgram = `(module
  (import "wasi_snapshot_preview1" "fd_write" (func $fd_write (param i32 i32 i32 i32) (result i32)))
  (memory (export "memory") 1)
  (global $count (mut i32) (i32.const 0))
  (data (i32.const 16) "Counting: ")
  (func (export "_start")
    (i32.store (i32.const 0) (i32.const 16))
    (i32.store (i32.const 4) (i32.const 10))
    (drop (call $fd_write (i32.const 1) (i32.const 0) (i32.const 1) (i32.const 8)))
    (loop $forever
      (global.set $count (i32.add (global.get $count) (i32.const 1)))
      (br $forever))))`;
const ticks = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }));
// The CPU time, in milliseconds, of the process `pid` and all those it started.
async function cpuTime(pid) {
    const processes = new Map();
    for (const entry of await readdir("/proc")) {
        const stat = await readFile(`/proc/${entry}/stat`, "utf8").catch(() => null);
        if (/^\d+$/.test(entry) && stat) {
            const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
            processes.set(Number(entry), { parent: Number(fields[1]), time: Number(fields[11]) + Number(fields[12]) });
        }
    }
    const tree = new Set([pid]);
    let time = 0;
    for (let grew = true; grew;) {
        grew = false;
        for (const [id, { parent }] of processes) {
            if (!tree.has(id) && tree.has(parent)) {
                tree.add(id);
                grew = true;
            }
        }
    }
    for (const id of tree) {
        time += processes.get(id)?.time ?? 0;
    }
    return (time * 1000) / ticks;
}
// WebKit (JavaScriptCore, WebKitGTK 2.50) stops a Worker's JavaScript on terminate() but not a
// loop in its WebAssembly, which runs on till the browser's process ends: there the page is
// checked, and the program's end only reported.
const keepsLooping = options.browser === "webkit";
// Waits till the processes of `pid` use less than a third of a core (null), or for `deadline`:
// the CPU time they used in the last BUSY_WINDOW.
async function stopped(pid, deadline = STOP_DEADLINE) {
    const end = Date.now() + deadline;
    for (;;) {
        const before = await cpuTime(pid);
        await new Promise((done) => setTimeout(done, BUSY_WINDOW));
        const used = (await cpuTime(pid)) - before;
        if (used < BUSY_WINDOW / 3) {
            return null;
        }
        if (Date.now() >= end) {
            return used;
        }
    }
}
async function computing(page, browser) {
    const { default: binaryen } = await import(require.resolve("binaryen"));
    const module = binaryen.parseText(busyProgram);
    const wasm = Buffer.from(module.emitBinary());
    module.dispose();
    const busy = await serve(root, (path, bytes) =>
        /^\/wasm\/(asyncify\/)?hello_words\.wasm$/.test(path) ? wasm : pageFile(path, bytes),
    );
    const faults = [];
    try {
        for (const [how, typed, status, echo] of [
            ["Ctrl-C", "\x03", 130, "^C"],
            ["Ctrl-\\", "\x1c", 131, "^\\"],
            ["the button", "#send-intr", 130, "^C"],
        ]) {
            await page.goto("about:blank");
            await page.goto(address("hello_words", busy.base));
            await until(
                page,
                "the counting program's prompt",
                PROMPT_DEADLINE,
                () =>
                    document.querySelector(".xterm-accessibility-tree > div")?.textContent === "Counting: " &&
                    !("reading" in document.getElementById("status").dataset),
            );
            if (typed.startsWith("#")) {
                await page.click(typed);
            } else {
                await type(page, typed);
            }
            await until(
                page,
                `the end by ${how}`,
                EXIT_DEADLINE,
                () => "exit" in document.getElementById("status").dataset,
            );
            // Chromium stops a busy Worker's thread up to 2 s after terminate().
            const used = await stopped(browser.process().pid, keepsLooping ? 0 : STOP_DEADLINE);
            if (used !== null && keepsLooping) {
                console.log(
                    `  ${options.browser}: the program ended by ${how} still runs (${used.toFixed(0)} ms of CPU in ${BUSY_WINDOW} ms)`,
                );
            }
            const exit = await page.$eval("#status", (s) => Number(s.dataset.exit));
            const rows = await settledRows(page, [`Counting: ${echo}`]);
            if (exit !== status || JSON.stringify(rows) !== JSON.stringify([`Counting: ${echo}`])) {
                faults.push(`ended by ${how}: status ${exit}, the rows ${JSON.stringify(rows)}`);
            }
            if (used !== null && !keepsLooping) {
                faults.push(
                    `ended by ${how}, the browser still used ${used.toFixed(0)} ms of CPU in ${BUSY_WINDOW} ms, ` +
                        `${STOP_DEADLINE} ms after`,
                );
            }
            if (faults.length > 0) {
                break; // the other ways end it the same way
            }
        }
    } finally {
        busy.server.close();
    }
    return faults;
}

// The checks besides the screens, each run by the first browser, or by a browser of its own (one
// whose processes it watches, or that it leaves busy).
const others = { PickedAndRunAgain: [picked, false], EndedWhileComputing: [computing, true] };
const only = options.only?.split(",");
const chosenOthers = Object.keys(others).filter((name) => (!only || only.includes(name)) && !options.linked);
const shared = chosenOthers.filter((name) => !others[name][1]);
const alone = chosenOthers.filter((name) => others[name][1]);
const chosen = screens.filter((s) => !only || only.includes(s.name));
if (chosen.length + chosenOthers.length === 0) {
    console.error(`no screen to check${options.only ? ` named ${options.only}` : ""}`);
    process.exit(1);
}

const failed = [];
const shot = new Set();
// Takes the next screen left, in the table's order, till none is.
const left = [...chosen];
// A browser: the first says which it is, and runs the shared other checks; `own` is the one other
// check to run alone.
async function browse(first, own = null) {
    const browser = await launch(puppeteer, options.browser);
    try {
        if (first) {
            console.log(`${options.browser}: ${await browser.version()}, the page from ${root}`);
        }
        const page = await browser.newPage();
        await page.setViewport({ width: 1400, height: 900 });
        page.setDefaultNavigationTimeout(30000);
        let current = "";
        page.on("pageerror", (e) => console.log(`  the page, at ${current}: ${e.message}`));
        for (const name of own ? [own] : first ? shared : []) {
            current = name;
            const why = await others[name][0](page, browser).catch((e) => [e.message]);
            console.log(why.length ? `FAILED ${name}: ${why.join("; ")}` : `ok ${name}`);
            if (why.length) {
                failed.push(name);
            }
        }
        for (let screen = own ? null : left.shift(); screen; screen = left.shift()) {
            current = screen.name;
            const why = await check(page, screen).catch((e) => [e.message]);
            if (why.length === 0) {
                console.log(`ok ${screen.name}`);
            } else {
                failed.push(screen.name);
                console.log(`FAILED ${screen.name}: ${why.join("; ")}`);
            }
            if (options.shots && !shot.has(screen.program)) {
                shot.add(screen.program);
                await mkdir(options.shots, { recursive: true });
                await page.screenshot({ path: join(options.shots, `web-${options.browser}-${screen.program}.png`) });
            }
        }
    } finally {
        await browser.close();
    }
}
try {
    const browsers =
        chosen.length + shared.length ? Math.max(1, Math.min(Number(options["at-once"]) || 1, chosen.length)) : 0;
    await Promise.all([
        ...Array.from({ length: browsers }, (_, i) => browse(i === 0)),
        ...alone.map((name, i) => browse(browsers === 0 && i === 0, name)),
    ]);
} finally {
    server.close();
}
// A linked program is compiled in the page: none of the forms need be fetched.
if (chosen.length > 0 && !options.linked && [...served].join() !== form) {
    console.log(
        `FAILED ProgramsForm: the page fetched the programs' forms ${[...served].join(" and ") || "none"}, not ${form}`,
    );
    failed.push("ProgramsForm");
}
const expected = options["expect-failure"];
if (expected) {
    const fault = options.fault ?? `of the page in ${root}`;
    const caught = failed.length === 1 && failed[0] === expected;
    console.log(
        caught
            ? `the fault ${fault} is caught by ${expected}, and by it alone`
            : `the fault ${fault} should fail ${expected} alone; failed: ${failed.join(" ") || "none"}`,
    );
    process.exit(caught ? 0 : 1);
}
const total = chosen.length + chosenOthers.length;
console.log(
    `${total - failed.length} of ${total} screens and other checks as expected${failed.length ? `; failed: ${failed.join(" ")}` : ""}`,
);
process.exit(failed.length ? 1 : 0);
