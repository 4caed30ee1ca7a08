// The page beyond a desktop's keyboard, in headless Chromium: on a phone held either way, with
// text a virtual keyboard inserts, on the keyboard alone, to axe-core in the light and the dark
// scheme, opened from a file, with its script late or its first program missing, and reloaded
// with the server stopped. Each case has a fresh profile of its own (a browser context), and the
// page is served from a copy of its folder.
//   node web/devices.mjs --page DIR --modules NODE_MODULES [--only CASE] [--shot FILE]
//       [--fault NAME] [--faults]
// --shot keeps a screenshot of the page on the phone, upright; --fault serves the page with a
// fault made on purpose, which must fail its case; --faults makes each fault in turn.
import { createRequire } from "node:module";
import { cp, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, join, resolve } from "node:path";
import { parseArgs } from "node:util";
import { launch, serve } from "./local.mjs";

const { values: options } = parseArgs({
    options: {
        page: { type: "string" },
        modules: { type: "string" },
        only: { type: "string" },
        shot: { type: "string" },
        fault: { type: "string" },
        faults: { type: "boolean" },
    },
});
const require = createRequire(join(resolve(options.modules), "resolve.js"));
const puppeteer = require("puppeteer-core");
const axe = await readFile(require.resolve("axe-core/axe.min.js"), "utf8");

// Deadlines, in milliseconds: anything the page does, and the layout settling after a change.
const DEADLINE = 10000;
const SETTLE = 3000;

const phone = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 };
const desktop = { width: 1400, height: 900 };

// Waits for `test`, in the page, till `deadline`; a time-out says what was waited for.
async function until(page, what, test, ...args) {
    try {
        await page.waitForFunction(test, { timeout: DEADLINE, polling: 50 }, ...args);
    } catch (e) {
        throw e.name === "TimeoutError" ? new Error(`time-out after ${DEADLINE} ms waiting for ${what}`) : e;
    }
}

// A page in front, which alone the browser draws (and xterm.js writes its rows when drawn).
async function opened(context) {
    const page = await context.newPage();
    await page.bringToFront();
    page.on("pageerror", (e) => console.log(`  the page: ${e.message}`));
    page.on("console", (m) => m.type() === "warn" && console.log(`  the page warns: ${m.text()}`));
    return page;
}

// The program runs while xterm.js still loads: what a case does next needs its terminal too.
const reading = (page, program) =>
    until(
        page,
        `${program} to read, in its terminal`,
        () =>
            "reading" in document.getElementById("status").dataset && document.querySelector(".xterm-screen") !== null,
    );
const ended = (page, program) =>
    until(
        page,
        `${program}'s end, in its terminal`,
        () => "exit" in document.getElementById("status").dataset && document.querySelector(".xterm-screen") !== null,
    );
// The terminal's rows that are not empty, as a screen reader reads them, once `test` holds for
// them (they follow the screen a moment later), or as they are when SETTLE has passed.
async function rows(page, test) {
    const end = Date.now() + SETTLE;
    for (;;) {
        const shown = await page.$$eval(".xterm-accessibility-tree > div", (divs) =>
            divs.map((d) => d.textContent.replaceAll("\u00a0", " ").trimEnd()).filter((r) => r !== ""),
        );
        if (test(shown) || Date.now() >= end) {
            return shown;
        }
        await new Promise((done) => setTimeout(done, 50));
    }
}

// Where the terminal, its cells and the controls are on a screen `width` by `height`, and how
// wide the page is (a phone's browser widens what it lays out to what overflows).
function layout(width, height) {
    const box = document.getElementById("terminal");
    const style = getComputedStyle(box);
    const outer = box.getBoundingClientRect();
    const cells = box.querySelector(".xterm-screen").getBoundingClientRect();
    const inView = [...document.querySelectorAll("#controls button, #status")].map((e) => {
        const r = e.getBoundingClientRect();
        return { id: e.id, shown: r.top >= 0 && r.bottom <= height && r.left >= 0 && r.right <= width };
    });
    return {
        viewport: [width, height],
        pageWidth: document.documentElement.scrollWidth,
        cellsRight: cells.right,
        boxRight: outer.right - parseFloat(style.paddingRight) - parseFloat(style.borderRightWidth),
        terminalHeight: outer.height,
        hidden: inView.filter((c) => !c.shown).map((c) => c.id),
    };
}

const cases = {
    // Upright and on its side: the columns fit the box, nothing scrolls sideways, the buttons and
    // the status are in view, and the terminal is no taller than the screen.
    async PhoneUprightAndOnItsSide(context, base) {
        const faults = [];
        const side = { ...phone, width: phone.height, height: phone.width };
        // Opened either way, and opened upright then turned: the terminal is fitted as it opens,
        // and fitted again to the room it has after.
        for (const [how, viewport, first = viewport] of [
            ["upright", phone],
            ["on its side", side],
            ["turned on its side", side, phone],
        ]) {
            const page = await opened(context);
            await page.setViewport(first);
            await page.goto(`${base}/index.html#hello_words`);
            await ended(page, "hello_words");
            await page.setViewport(viewport);
            let shown;
            const fits = (l) =>
                l.cellsRight <= l.boxRight + 0.5 &&
                l.pageWidth <= l.viewport[0] &&
                l.hidden.length === 0 &&
                l.terminalHeight <= l.viewport[1];
            const end = Date.now() + SETTLE;
            do {
                shown = await page.evaluate(layout, viewport.width, viewport.height);
            } while (!fits(shown) && Date.now() < end);
            if (!fits(shown)) {
                faults.push(`${how}: ${JSON.stringify(shown)}`);
            }
            if (how === "upright" && options.shot) {
                await page.screenshot({ path: options.shot });
            }
            await page.close();
        }
        return faults;
    },

    // Text put in without keys (CDP's insertText, as dictation and some virtual keyboards send
    // it), a composition (IME), and the virtual keyboard's Enter: each reaches the program once,
    // in order. The composition ends, and Enter comes, while the page is busy (a slow phone):
    // both wait for it, and reach it in one go.
    async InsertedText(context, base) {
        const faults = [];
        const enter = (cdp) => cdp.send("Input.insertText", { text: "\n" });
        for (const [how, typed, echo] of [
            [
                "inserted",
                async (cdp) => {
                    await cdp.send("Input.insertText", { text: "A" });
                    await enter(cdp);
                },
                "A",
            ],
            [
                "composed",
                async (cdp) => {
                    await cdp.send("Input.imeSetComposition", { text: "e", selectionStart: 1, selectionEnd: 1 });
                    await cdp.send("Input.imeSetComposition", { text: "\u00e9", selectionStart: 1, selectionEnd: 1 });
                    const busy = "for (const end = performance.now() + 300; performance.now() < end; );";
                    await Promise.all([
                        cdp.send("Runtime.evaluate", { expression: busy }),
                        cdp.send("Input.insertText", { text: "\u00e9" }),
                        enter(cdp),
                    ]);
                },
                "\u00e9",
            ],
        ]) {
            const page = await opened(context);
            await page.setViewport(phone);
            await page.goto(`${base}/index.html#ascii_value`);
            await reading(page, "ascii_value");
            await page.focus(".xterm-helper-textarea");
            const cdp = await page.createCDPSession();
            await typed(cdp);
            await cdp.detach();
            await ended(page, "ascii_value").catch((e) => faults.push(`${how}: ${e.message}`));
            const want = (r) =>
                r[0] === `Enter a character: ${echo}` && /^ASCII Value of .* is -?\d+$/.test(r[1] ?? "");
            const shown = await rows(page, want);
            if (!want(shown)) {
                faults.push(`${how}: the rows ${JSON.stringify(shown)}`);
            }
            await page.close();
        }
        return faults;
    },

    // Tab through every control and back, each showing its focus, out of the terminal by Escape
    // then Tab (or Shift-Tab); and Escape then another key reaches the program, both of them.
    async EscapeThenTab(context, base) {
        const page = await opened(context);
        await page.setViewport(desktop);
        await page.goto(`${base}/index.html#sum_two_integers`);
        await reading(page, "sum_two_integers");
        const order = [
            "#hello_words",
            "#sum_two_integers",
            "#quotient_remainder",
            "#swap_numbers",
            "#ascii_value",
            "terminal",
            "send-eof",
            "send-intr",
            "run-again",
            "compile-run",
            "reset",
            "share",
            "source",
            "licenses/NOTICE.txt",
        ];
        const focused = () =>
            page.evaluate(() => {
                const e = document.activeElement;
                const name = e.classList.contains("xterm-helper-textarea")
                    ? "terminal"
                    : e.id === "source-text"
                      ? "source"
                      : e.id || e.getAttribute("href") || e.tagName;
                const style = getComputedStyle(e.closest("#terminal") ?? e);
                return { name, outlined: style.outlineStyle !== "none" && parseFloat(style.outlineWidth) > 0 };
            });
        const faults = [];
        for (const [way, expected] of [
            ["Tab", order],
            ["Shift-Tab", [...order].reverse().slice(1)],
        ]) {
            // From the page's start (a click on its heading), or back from the last control.
            if (way === "Tab") {
                await page.click("h1");
            }
            const seen = [];
            for (let i = 0; i < order.length + 2 && seen.length < expected.length; ++i) {
                // The terminal and the source take Tab: Escape first leaves them.
                if (seen.at(-1) === "terminal" || seen.at(-1) === "source") {
                    await page.keyboard.press("Escape");
                }
                if (way === "Shift-Tab") {
                    await page.keyboard.down("Shift");
                    await page.keyboard.press("Tab");
                    await page.keyboard.up("Shift");
                } else {
                    await page.keyboard.press("Tab");
                }
                const now = await focused();
                seen.push(now.name);
                if (!now.outlined) {
                    faults.push(`${way}: ${now.name} shows no focus`);
                }
            }
            if (JSON.stringify(seen) !== JSON.stringify(expected)) {
                faults.push(`${way} reached ${seen.join(" ")}`);
            }
        }
        await page.focus(".xterm-helper-textarea");
        for (const key of ["Escape", "1", "Enter"]) {
            await page.keyboard.press(key);
        }
        await ended(page, "sum_two_integers");
        const shown = await rows(page, (r) => r[1] === "Int1: ^[1");
        if (shown[1] !== "Int1: ^[1") {
            faults.push(`Escape then 1: the rows ${JSON.stringify(shown)}`);
        }
        return faults;
    },

    // axe-core finds nothing serious in either scheme, with a program that failed (the status in
    // its failure colour) and its source.
    async Contrast(context, base) {
        const faults = [];
        for (const scheme of ["light", "dark"]) {
            const page = await opened(context);
            await page.setViewport(desktop);
            await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
            await page.goto(`${base}/index.html#sum_two_integers`);
            await reading(page, "sum_two_integers");
            await page.focus(".xterm-helper-textarea");
            await page.keyboard.type("x");
            await page.keyboard.press("Enter");
            await ended(page, "sum_two_integers");
            await until(page, "the source", () => document.getElementById("source-text").value !== "");
            await page.addScriptTag({ content: axe });
            const found = await page.evaluate(async () =>
                (await window.axe.run(document, { resultTypes: ["violations"] })).violations
                    .filter((v) => v.impact === "serious" || v.impact === "critical")
                    .map((v) => `${v.id} (${v.impact}) at ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`),
            );
            faults.push(...found.map((f) => `${scheme}: ${f}`));
            await page.close();
        }
        return faults;
    },

    // Opened from a file, where no module runs, the page says why in words, and what to do.
    async FromFile(context, base, folder) {
        const page = await opened(context);
        // The words are shown as the page is read, before it has loaded.
        await page.goto(`file://${folder}/index.html`);
        const shown = await page.$eval("#from-file", (words) => words.offsetHeight > 0 && words.innerText);
        return shown && shown.includes("python3 -m http.server") ? [] : [`the words for a file's address: ${shown}`];
    },

    // After a first visit the server stops: a program picked then runs under its own name from
    // the service worker's cache (its Worker's address is in the worker's scope, though the page
    // opened before the worker was there) or says it could not load, and its source says it
    // could not load, showing no other's; a reload starts from the service worker's cache, a
    // program and its source as from the server, and another program after it.
    async Offline(context, base, folder) {
        const own = await serve(folder);
        const page = await opened(context);
        const faults = [];
        try {
            await page.setViewport(desktop);
            await page.goto(`${own.base}/index.html#hello_words`);
            await ended(page, "hello_words");
            const kept = await page
                .waitForFunction(() => navigator.serviceWorker?.ready.then((r) => r.active !== null), {
                    timeout: DEADLINE,
                })
                .then(() => true)
                .catch(() => {
                    faults.push("no service worker got ready after the first visit");
                    return false;
                });
            own.server.close();
            own.server.closeAllConnections();
            await page.click('#programs a[href="#swap_numbers"]');
            await ended(page, "swap_numbers").catch(() => {});
            await until(page, "the source's place to change", () =>
                document.getElementById("source-text").value.includes("could not"),
            ).catch(() => {});
            const [status, name, text] = await page.evaluate(() =>
                ["status", "source-name"]
                    .map((id) => document.getElementById(id).textContent)
                    .concat(document.getElementById("source-text").value),
            );
            const ran = status === "swap_numbers exited with status 0" || status.startsWith("swap_numbers could not");
            if (!ran || name !== "swap_numbers.cpp" || !text.startsWith("swap_numbers.cpp could not")) {
                faults.push(`picked with the server stopped: "${status}", "${name}", "${text.slice(0, 60)}"`);
            }
            const source = await readFile(join(folder, "src/swap_numbers.cpp"), "utf8");
            try {
                if (!kept) {
                    return faults; // a reload could only fail
                }
                await page.reload();
                await ended(page, "swap_numbers");
                await until(page, "the source", (s) => document.getElementById("source-text").value === s, source);
                await page.click('#programs a[href="#ascii_value"]');
                await reading(page, "ascii_value");
            } catch (e) {
                faults.push(`reloaded with the server stopped: ${e.message}`);
            }
        } finally {
            own.server.close();
            await page.close();
        }
        return faults;
    },

    // The page's script comes late (a slow network): it is held back till the program the page's
    // head started has written its prompt and asked for a line. The page then shows the prompt and
    // answers it, from that run, whose program is fetched once before the service worker (which
    // fetches them all).
    async LateScript(context, base, folder) {
        const fetched = [];
        let release;
        const held = new Promise((done) => {
            release = done;
        });
        let kept = false;
        const own = await serve(folder, async (path, bytes) => {
            kept ||= path === "/sw.js";
            if (path.startsWith("/wasm/") && !kept) {
                fetched.push(path);
            }
            if (path === "/prova.js") {
                await held;
            }
            return bytes;
        });
        const page = await opened(context);
        const faults = [];
        try {
            await page.setViewport(desktop);
            const going = page.goto(`${own.base}/index.html#sum_two_integers`);
            await until(page, "the first run to ask for a line, before the page's script", () =>
                globalThis.provaFirstRun?.said.some((event) => "read" in (event.data ?? {})),
            );
            release();
            await going;
            await reading(page, "sum_two_integers");
            await page.focus(".xterm-helper-textarea");
            await page.keyboard.type("2\n");
            await rows(page, (r) => r.at(-1) === "Int2:");
            await page.keyboard.type("3\n");
            await ended(page, "sum_two_integers");
            const want = ["- Sum of Two integers -", "Int1: 2", "Int2: 3", "2 + 3 = 5"];
            const shown = await rows(page, (r) => JSON.stringify(r) === JSON.stringify(want));
            if (JSON.stringify(shown) !== JSON.stringify(want)) {
                faults.push(`the rows ${JSON.stringify(shown)}`);
            }
            if (fetched.length !== 1) {
                faults.push(`the program fetched ${fetched.length} times: ${fetched.join(" ")}`);
            }
        } catch (e) {
            faults.push(e.message);
        } finally {
            release();
            own.server.close();
            await page.close();
        }
        return faults;
    },

    // The first program's build cannot be fetched (the page's head asks for it): the page says so
    // under its name, with the address and why.
    async FirstProgramMissing(context, base, folder) {
        const own = await serve(folder, (path, bytes) => (path.startsWith("/wasm/") ? null : bytes));
        const page = await opened(context);
        try {
            await page.goto(`${own.base}/index.html#swap_numbers`);
            await until(
                page,
                "the page to say it failed",
                () => "failed" === document.getElementById("status").dataset.state,
            );
            const said = await page.$eval("#status", (status) => status.textContent);
            return said === "swap_numbers could not run: wasm/swap_numbers.wasm: 404 Not Found"
                ? []
                : [`the status: ${said}`];
        } catch (e) {
            return [e.message];
        } finally {
            own.server.close();
            await page.close();
        }
    },

    // A new release, put in the folder after a visit: a page open meanwhile keeps the old one's
    // files, even when it fetches one again (Run again); the next page opened, once no page of
    // the old release is, has the new one's, and the old release's cache is gone.
    async NewRelease(context, base, folder) {
        const own = join(folder, "..", `${basename(folder)}-next`);
        await cp(folder, own, { recursive: true });
        const { server, base: at } = await serve(own);
        const source = () => page.$eval("#source-text", (s) => s.value);
        const sourced = (page, what, test) => until(page, what, test);
        let page = await opened(context);
        const faults = [];
        try {
            await page.goto(`${at}/index.html#hello_words`);
            await ended(page, "hello_words");
            await page.evaluate(() => navigator.serviceWorker.ready);
            const sw = join(own, "sw.js");
            const text = await readFile(sw, "utf8");
            const release = /const release = "([^"]*)";/.exec(text)?.[1];
            if (!release) {
                return ["no release named in sw.js"];
            }
            await writeFile(sw, text.replace(release, `${release}-next`));
            await writeFile(join(own, "src/hello_words.cpp"), "// the next release\n");
            await page.close();
            page = await opened(context);
            await page.goto(`${at}/index.html#hello_words`);
            await ended(page, "hello_words");
            await page.evaluate(async () => {
                const registration = await navigator.serviceWorker.getRegistration();
                window.oldWorker = registration.active;
                await registration.update();
            });
            await until(page, "the new release's worker installed", () =>
                navigator.serviceWorker
                    .getRegistration()
                    .then((r) => r.waiting !== null || (r.active !== null && r.active !== window.oldWorker)),
            );
            await page.click("#run-again");
            await ended(page, "hello_words");
            await sourced(page, "the source again", () => document.getElementById("source-text").value !== "");
            if ((await source()).includes("the next release")) {
                faults.push("a page of the old release got the new release's source");
            }
            await page.close();
            page = await opened(context);
            await page.goto(`${at}/index.html#hello_words`);
            await sourced(page, "the new release's source", () =>
                document.getElementById("source-text").value.includes("the next release"),
            ).catch((e) => faults.push(e.message));
            const names = await page.evaluate(() => caches.keys());
            if (names.length !== 1 || !names[0].endsWith(`${release}-next`)) {
                faults.push(`the caches kept: ${JSON.stringify(names)}`);
            }
            // It can be installed on a phone or tablet: its manifest, and an icon the browser takes.
            // A browser installs nothing from a private window, which each case's context is.
            const other = await context.browser().defaultBrowserContext().newPage();
            try {
                await other.goto(`${at}/index.html`);
                const cdp = await other.createCDPSession();
                const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
                faults.push(...installabilityErrors.map((e) => `not installable: ${e.errorId}`));
            } finally {
                await other.close();
            }
        } finally {
            server.close();
            await page.close();
        }
        return faults;
    },
};

// Faults made on purpose: the case that must catch each, and the changes to the page's files.
const faults = {
    "fixed-columns": ["PhoneUprightAndOnItsSide", ["prova.js", "terminal.resize(cols, rows);", ""]],
    "no-inserted-text": ["InsertedText", ["prova.js", "insertedText(opened);", ""]],
    "composition-overtaken": ["InsertedText", ["prova.js", "if (ending > 0) {", "if (false) {"]],
    "escape-stays": ["EscapeThenTab", ["prova.js", "escapeLeaves(opened);", ""]],
    "dim-failure": ["Contrast", ["prova.css", "color: var(--failure);", "color: #c00;"]],
    "no-words-from-file": ["FromFile", ["index.html", 'document.getElementById("from-file").hidden = false;', ""]],
    "first-unloaded-unsaid": [
        "FirstProgramMissing",
        ["index.html", "(e) => worker.postMessage({ unloaded: e.message })", "() => {}"],
    ],
    "no-service-worker": ["Offline", ["prova.js", "keepOffline(form);", ""]],
    // The page's head starts no run: the page's script starts the first.
    "no-early-start": ["LateScript", ["index.html", "globalThis.provaFirstRun = { program, worker, said };", ""]],
    // What the first run said before the page's script took it over is lost.
    "early-said-lost": [
        "LateScript",
        ["prova.js", "for (const event of taken?.said ?? []) {", "for (const event of []) {"],
    ],
    // The page starts the first program again, rather than take over the run its head started.
    "early-not-taken": [
        "LateScript",
        ["prova.js", "const taken = first?.program", "const taken = null && first?.program"],
    ],
    "one-cache": [
        "NewRelease",
        [
            "sw.js",
            "const cacheName = `prova ${self.registration.scope} ${release}`;",
            "const cacheName = `prova ${self.registration.scope} `;",
        ],
    ],
    "taken-over": [
        "NewRelease",
        [
            "sw.js",
            'self.addEventListener("install", (event) => {',
            'self.addEventListener("install", (event) => {\n    self.skipWaiting();',
        ],
    ],
    "old-caches-kept": ["NewRelease", ["sw.js", "n !== cacheName", "false"]],
    "no-manifest": ["NewRelease", ["index.html", '<link rel="manifest" href="prova.webmanifest" />', ""]],
    "source-kept": [
        "Offline",
        ["prova.js", 'sourceText.value = text ?? "";', ""],
        ["prova.js", "known = `${file} could not be loaded: ${e.message}`;", "return;"],
    ],
};

// The page's folder copied into `into`, with a fault's changes made.
async function copy(into, changes = []) {
    await cp(resolve(options.page), into, { recursive: true });
    for (const [file, from, to] of changes) {
        const text = await readFile(join(into, file), "utf8");
        if (!text.includes(from)) {
            throw new Error(`the fault finds nothing to change in ${file}: ${from}`);
        }
        await writeFile(join(into, file), text.replace(from, to));
    }
    return into;
}

// Runs case `name` on the page in `folder`: the faults it found, or why it could not run.
async function check(browser, name, folder) {
    const { server, base } = await serve(folder);
    const context = await browser.createBrowserContext();
    try {
        return await cases[name](context, base, folder);
    } catch (e) {
        return [e.message];
    } finally {
        await context.close();
        server.close();
    }
}

const work = await mkdtemp(join(tmpdir(), "prova-devices-"));
process.once("SIGTERM", () => {
    rmSync(work, { recursive: true, force: true });
    process.exit(143);
});
let failed = 0;
const browser = await launch(puppeteer, "chromium");
try {
    console.log(`chromium: ${await browser.version()}, the page from ${resolve(options.page)}`);
    const made = options.faults ? Object.keys(faults) : options.fault ? [options.fault] : [];
    if (made.length === 0) {
        const chosen = Object.keys(cases).filter((c) => !options.only || c === options.only);
        if (chosen.length === 0) {
            throw new Error(`no case to check${options.only ? ` named ${options.only}` : ""}`);
        }
        const folder = await copy(join(work, "page"));
        for (const name of chosen) {
            const why = await check(browser, name, folder);
            console.log(why.length ? `FAILED ${name}: ${why.join("; ")}` : `ok ${name}`);
            failed += why.length ? 1 : 0;
        }
    }
    for (const fault of made) {
        if (!faults[fault]) {
            throw new Error(`no fault named ${fault}`);
        }
        const [name, ...changes] = faults[fault];
        const why = await check(browser, name, await copy(join(work, fault), changes));
        if (why.length) {
            console.log(`the fault ${fault} is caught by ${name}: ${why.join("; ")}`);
        } else {
            console.log(`FAILED: the fault ${fault} is not caught by ${name}`);
            failed += 1;
        }
    }
} catch (e) {
    console.log(`FAILED: ${e.message}`);
    failed += 1;
} finally {
    await browser.close();
    await rm(work, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
