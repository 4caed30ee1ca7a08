// The page's editor and compiler in a real browser, headless, the page served as it is on
// loopback, each case in turn in one browser (each needs the one before):
//   NothingBeforeAnEdit  the page opened and run: no byte of the compiler fetched, by the page or
//                        its service worker (the server's log, the page's resource entries);
//   EditedGreeting       a greeting typed into hello_words.cpp, Ctrl-Enter: the edit compiled and
//                        run in the terminal, marked as changed, and kept over a reload;
//   MissingSemicolon     an error: clang's message at its file, line and column, in the terminal,
//                        and the status says it did not compile;
//   LoopForever          a program that never ends, ended by Ctrl-C with status 130; Reset then
//                        gives back the shipped source, which runs;
//   FirstVisitLinkKept   a first visit, in a browser context of its own, that opens a link: the
//                        compiler, fetched before the service worker was there, kept all the same;
//   OfflineLink          the server stopped: a link with an edit compiles and runs all the same,
//                        from the service worker's cache.
//   node web/compile-check.mjs --browser chromium|firefox --page DIR --modules NODE_MODULES
//       [--shot FILE] [--fault NAME --expect-failure CASE]
// --shot keeps a screenshot of the compile error; --fault serves the page with a fault made on
// purpose, and with --expect-failure the check passes only if case CASE fails (the first to fail:
// the cases after it are not run).
import { createRequire } from "node:module";
import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { parseArgs } from "node:util";
import { launch, serve, withFault } from "./local.mjs";
import { shareHash } from "./link.js";

const { values: options } = parseArgs({
    options: {
        browser: { type: "string", default: "chromium" },
        page: { type: "string", default: "build/web" },
        modules: { type: "string", default: "build/web-build/web/npm/node_modules" },
        shot: { type: "string" },
        fault: { type: "string" },
        "expect-failure": { type: "string" },
    },
});
const require = createRequire(join(resolve(options.modules), "resolve.js"));
const puppeteer = require("puppeteer-core");
const root = resolve(options.page);

// Deadlines, in milliseconds: a compile and its run (the first one fetches and loads the
// compiler), a program's end, the service worker's install.
const COMPILED_DEADLINE = 120000;
const EXIT_DEADLINE = 15000;
const INSTALL_DEADLINE = 30000;

// Faults made on purpose, each a change to one file of the page as it is served.
const faults = {
    // The worker compiles the program's shipped source, not the edit it was given.
    "worker-shipped-source": [
        "compiler/compile-worker.js",
        "await compile(clang, flags, message, pch)",
        "await compile(clang, flags, { ...message, source: await (await fetch(`../src/${message.name}.cpp`)).text() }, pch)",
    ],
    // The page sends the compiler the shipped source, not the editor's.
    "page-shipped-source": [
        "prova.js",
        "name: program, source, columns",
        "name: program, source: shipped.get(program) ?? source, columns",
    ],
    // The page starts the compiler as it opens, before any edit.
    "compiler-at-once": [
        "prova.js",
        'document.getElementById("edit-note").hidden = canEdit;',
        'compilerWorker();\ndocument.getElementById("edit-note").hidden = canEdit;',
    ],
    // The service worker keeps none of the compiler's files.
    "compiler-not-kept": ["sw.js", "event.waitUntil(cache.put(event.request, fetched.clone()));", ""],
    // A first visit's page does not ask for the compiler it fetched to be kept.
    "first-visit-not-kept": ["prova.js", 'r.active?.postMessage({ keep: "compiler" })', "null"],
};
const fault = faults[options.fault];
if (options.fault !== undefined && fault === undefined) {
    throw new Error(`no fault ${options.fault}: ${Object.keys(faults).join(", ")}`);
}

const requested = []; // every path the server was asked for, in order
const { server, base } = await serve(root, (path, bytes) => {
    requested.push(path);
    return withFault(options.fault, fault, path, bytes);
});

const shipped = readFileSync(join(root, "src/hello_words.cpp"), "utf8");
const greeting = "Hello C++ World from Tolbrane and the Brenlox!"; // the rows, trimmed
if (!shipped.includes('"Hello"')) {
    throw new Error('no "Hello" to change in hello_words.cpp');
}
const broken = shipped.replace("std::cout << std::endl;", "std::cout << std::endl");
if (broken === shipped) {
    throw new Error("no semicolon to take out of hello_words.cpp");
}
const brokenLine = broken.split("\n").findIndex((line) => line.endsWith("std::cout << std::endl")) + 1;
const forever = "int main()\n{\n    for (volatile unsigned n = 0;; n = n + 1) {\n    }\n}\n";

// The terminal's rows as a screen reader reads them, without the blank ones.
const rowsShown = (page) =>
    page.$$eval(".xterm-accessibility-tree > div", (divs) =>
        divs.map((d) => d.textContent.replaceAll("\u00a0", " ").trimEnd()).filter((row) => row !== ""),
    );

// Waits for what `test` says, in the page, till `deadline`; a time-out says what was waited for,
// with the status and the rows.
async function until(page, what, deadline, test, ...args) {
    try {
        await page.waitForFunction(test, { timeout: deadline, polling: 50 }, ...args);
    } catch (e) {
        if (e.name === "TimeoutError") {
            const status = await page.$eval("#status", (s) => s.textContent).catch(() => "?");
            throw new Error(
                `time-out after ${deadline} ms waiting for ${what}; the status "${status}", the rows ` +
                    JSON.stringify(await rowsShown(page).catch(() => [])),
            );
        }
        throw e;
    }
}

// Waits till the rows hold one that `test` finds, or says which rows there were.
async function rowsWith(page, what, test) {
    const end = Date.now() + 5000;
    for (;;) {
        const rows = await rowsShown(page);
        if (rows.some(test) || Date.now() >= end) {
            return rows.some(test) ? [] : [`no ${what} in the rows ${JSON.stringify(rows)}`];
        }
        await new Promise((done) => setTimeout(done, 100));
    }
}

// Waits till `program` exits with status `exit`, or the page says it could not run it.
async function ended(page, program, exit, deadline = EXIT_DEADLINE) {
    const expected = `${program} exited with status ${exit}`;
    await until(
        page,
        `${program} to exit with status ${exit}`,
        deadline,
        (text) => {
            const status = document.getElementById("status");
            return status.textContent === text || status.dataset.state === "failed";
        },
        expected,
    );
    const status = await page.$eval("#status", (s) => s.textContent);
    if (status !== expected) {
        throw new Error(`the status says "${status}", not "${expected}"`);
    }
}

// The editor's text made `text`, as a learner's edit (an input event).
const setSource = (page, text) =>
    page.$eval(
        "#source-text",
        (area, text) => {
            area.value = text;
            area.dispatchEvent(new Event("input", { bubbles: true }));
        },
        text,
    );

const compilerFetched = () => requested.filter((path) => path.startsWith("/compiler/"));

// Whether the service worker's cache holds the compiler (run in the page).
async function compilerKept() {
    const name = (await caches.keys()).find((n) => n.startsWith("prova "));
    const cache = name && (await caches.open(name));
    return Boolean(cache) && (await cache.keys()).some((r) => r.url.endsWith("/compiler/bundle.js"));
}

const cases = {
    async NothingBeforeAnEdit(page) {
        await page.goto(`${base}/index.html#hello_words`);
        await ended(page, "hello_words", 0);
        // The service worker installed, its files fetched.
        await until(page, "the service worker", INSTALL_DEADLINE, () =>
            navigator.serviceWorker.ready.then((r) => r.active?.state === "activated"),
        );
        // Again, as the page the worker serves: the edits below are made in it (FirstVisitLinkKept
        // edits in a page the worker does not serve).
        await page.reload();
        await ended(page, "hello_words", 0);
        const seen = await page.evaluate(() =>
            performance
                .getEntriesByType("resource")
                .map((entry) => new URL(entry.name).pathname)
                .filter((path) => path.includes("/compiler/")),
        );
        const fetched = compilerFetched();
        return fetched.length + seen.length === 0
            ? []
            : [`the compiler fetched before an edit: ${[...fetched, ...seen].join(", ")}`];
    },

    async EditedGreeting(page) {
        const faults = [];
        // Typed in, as a learner does: the word selected, then the new one.
        await page.$eval("#source-text", (area) => {
            const at = area.value.indexOf('"Hello"') + 1;
            area.focus();
            area.setSelectionRange(at, at + "Hello".length);
        });
        await page.keyboard.type("Howdy");
        await page.keyboard.down("Control");
        await page.keyboard.press("Enter");
        await page.keyboard.up("Control");
        await ended(page, "hello_words", 0, COMPILED_DEADLINE);
        faults.push(...(await rowsWith(page, "edited greeting", (row) => row === greeting.replace("Hello", "Howdy"))));
        if (!(await page.$eval("#status", (s) => "compiled" in s.dataset))) {
            faults.push("the program run is not the one compiled");
        }
        if (!(await page.$eval("#edit-state", (s) => "changed" in s.dataset))) {
            faults.push("the edit is not marked as changed");
        }
        // Kept over a reload, and run as it is.
        await page.reload();
        await ended(page, "hello_words", 0, COMPILED_DEADLINE);
        if (!(await page.$eval("#source-text", (area) => area.value.includes('"Howdy"')))) {
            faults.push("the edit is not there after a reload");
        }
        faults.push(
            ...(await rowsWith(
                page,
                "edited greeting after a reload",
                (row) => row === greeting.replace("Hello", "Howdy"),
            )),
        );
        return faults;
    },

    async MissingSemicolon(page) {
        await setSource(page, broken);
        await page.click("#compile-run");
        await until(page, "the compile to fail", COMPILED_DEADLINE, () => {
            const status = document.getElementById("status");
            return status.dataset.state === "failure" || status.dataset.state === "failed";
        });
        const faults = [];
        const status = await page.$eval("#status", (s) => s.textContent);
        if (status !== "hello_words.cpp did not compile") {
            faults.push(`the status says "${status}"`);
        }
        const at = new RegExp(`^hello_words\\.cpp:${brokenLine}:\\d+: error:`);
        faults.push(...(await rowsWith(page, `hello_words.cpp:${brokenLine}:COLUMN: error:`, (row) => at.test(row))));
        // In colour: the terminal draws the error's word in a colour of its own.
        if (options.shot) {
            await page.screenshot({ path: options.shot });
        }
        return faults;
    },

    async LoopForever(page) {
        await setSource(page, forever);
        await page.click("#compile-run");
        await until(
            page,
            "the endless program to run",
            COMPILED_DEADLINE,
            () => document.getElementById("status").textContent === "hello_words is running",
        );
        await new Promise((done) => setTimeout(done, 500));
        await page.click("#terminal");
        await page.keyboard.down("Control");
        await page.keyboard.press("KeyC");
        await page.keyboard.up("Control");
        await ended(page, "hello_words", 130);
        // The page answers: Reset gives the shipped source back, and runs it.
        await page.click("#reset");
        await ended(page, "hello_words", 0);
        const faults = await rowsWith(page, "shipped greeting", (row) => row === greeting);
        if ((await page.$eval("#source-text", (area) => area.value)) !== shipped) {
            faults.push("Reset did not give the shipped source back");
        }
        if (await page.$eval("#edit-state", (s) => "changed" in s.dataset)) {
            faults.push("the shipped source is marked as changed");
        }
        return faults;
    },

    // A first visit that opens a link: its compile starts before the service worker is there, so
    // the compiler comes past it, and the page asks for it to be kept (a browser of its own).
    async FirstVisitLinkKept() {
        const context = await browser.createBrowserContext();
        try {
            const fresh = await context.newPage();
            await fresh.goto(`${base}/index.html${shareHash("hello_words", shipped.replace('"Hello"', '"Hey"'))}`);
            await ended(fresh, "hello_words", 0, COMPILED_DEADLINE);
            await until(fresh, "the compiler kept", INSTALL_DEADLINE, compilerKept);
            return [];
        } finally {
            await context.close();
        }
    },

    async OfflineLink(page) {
        server.close();
        server.closeAllConnections();
        const edit = shipped.replace('"Hello"', '"Hiya"');
        await page.goto("about:blank");
        await page.goto(`${base}/index.html${shareHash("hello_words", edit)}`);
        await ended(page, "hello_words", 0, COMPILED_DEADLINE);
        const faults = await rowsWith(page, "greeting of the link", (row) => row === greeting.replace("Hello", "Hiya"));
        if ((await page.$eval("#source-text", (area) => area.value)) !== edit) {
            faults.push("the link's source is not in the editor");
        }
        return faults;
    },
};

const failed = [];
const browser = await launch(puppeteer, options.browser);
try {
    console.log(`${options.browser}: ${await browser.version()}, the page from ${root}`);
    const page = await browser.newPage();
    await page.setViewport({ width: 1400, height: 900 });
    page.on("pageerror", (e) => console.log(`  the page: ${e.message}`));
    for (const [name, check] of Object.entries(cases)) {
        const started = Date.now();
        const why = await check(page).catch((e) => [e.message]);
        const took = `${((Date.now() - started) / 1000).toFixed(1)} s`;
        console.log(why.length ? `FAILED ${name} (${took}): ${why.join("; ")}` : `ok ${name} (${took})`);
        if (why.length) {
            failed.push(name);
            if (options.fault) {
                break; // the cases after it need this one
            }
        }
    }
} finally {
    await browser.close();
    server.close();
}

const expected = options["expect-failure"];
if (expected !== undefined) {
    const caught = failed.length === 1 && failed[0] === expected;
    console.log(
        caught
            ? `the fault ${options.fault} is caught by ${expected}`
            : `the fault ${options.fault} should fail ${expected}; failed: ${failed.join(" ") || "none"}`,
    );
    process.exit(caught ? 0 : 1);
}
process.exit(failed.length ? 1 : 0);
