// The page in a real browser, headless: for each screen of screens.mjs, opens the program's
// address, types the keys as a person does (or pastes them), once the prompt shows and the
// program reads, and
// compares the terminal's rows (its screen-reader text) and the exit status with the screen
// expected. The page is served from its folder by a plain static server on loopback.
//   node web/check.mjs --browser chromium|firefox --page DIR --modules NODE_MODULES [--shots DIR]
//       [--only NAME] [--fault erase-byte] [--expect-failure NAME] [--at-once N]
// --shots keeps a screenshot of each program; --fault serves the page with a fault made on
// purpose; with --expect-failure the check passes only if screen NAME, and only it, fails.
// The screens are shared among N browsers at once (4 by default), each with one page, since a
// browser gives the keys to one page only, the one in front: most of a screen's time is the
// browser waiting on the program and the keys, not working.

import { createRequire } from "node:module";
import { mkdir, readFile } from "node:fs/promises";
import { join, resolve } from "node:path";
import { parseArgs } from "node:util";
import { launch, serve } from "./local.mjs";
import { screens } from "./screens.mjs";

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
    },
});
const require = createRequire(join(resolve(options.modules), "resolve.js"));
const puppeteer = require("puppeteer-core");

// Deadlines, in milliseconds: a prompt or the program's end, and the rows settling after it.
const PROMPT_DEADLINE = 15000;
const EXIT_DEADLINE = 15000;
const ROWS_DEADLINE = 5000;

// Faults made on purpose, each a change to one file of the page as it is served.
const faults = {
    // Backspace erases a byte, not a whole character.
    "erase-byte": ["tty.js", "} while (isContinuation(b) && this.line.length > 0);", "} while (false);"],
};

const root = resolve(options.page);
const { server, base } = await serve(root, (path, bytes) => {
    const fault = faults[options.fault];
    if (!fault || path !== `/${fault[0]}` || bytes === null) {
        return bytes;
    }
    const text = bytes.toString();
    if (!text.includes(fault[1])) {
        throw new Error(`the fault ${options.fault} finds nothing to change in ${fault[0]}`);
    }
    return Buffer.from(text.replace(fault[1], fault[2]));
});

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
    "\x15": ["Control", "KeyU"],
    "\x17": ["Control", "KeyW"],
};
async function type(page, text) {
    for (const c of text) {
        const key = keys[c];
        if (!key && c > "\x7f" && options.browser !== "firefox") {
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
    await page.goto(`${base}/index.html#${screen.program}`);
    await until(
        page,
        "the program to start",
        PROMPT_DEADLINE,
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
    const status = Number(await page.$eval("#status", (s) => s.dataset.exit));
    const want = rowsOf(screen.screen);
    // The screen-reader rows follow the screen a moment later.
    let shown = [];
    const end = Date.now() + ROWS_DEADLINE;
    do {
        shown = await rowsShown(page);
        if (JSON.stringify(shown) === JSON.stringify(want)) {
            break;
        }
        await new Promise((done) => setTimeout(done, 100));
    } while (Date.now() < end);
    const faults = [];
    // The program's source beside it, the file's own text under its name.
    const [name, text] = await page.$eval("#source", (s) => [
        s.querySelector("h2").textContent,
        s.querySelector("code").textContent,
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
    return faults;
}

// The other ways to a program: picked from the list, and run again.
async function picked(page) {
    const swap = screens.find((s) => s.name === "SwapNumbers");
    await page.goto("about:blank");
    await page.goto(`${base}/index.html#hello_words`);
    await until(page, "hello_words' end", EXIT_DEADLINE, () => "exit" in document.getElementById("status").dataset);
    await page.click('#programs a[href="#swap_numbers"]');
    const faults = [];
    for (const how of ["picked", "run again"]) {
        if (how === "run again") {
            await page.click("#run-again");
        }
        await until(
            page,
            `swap_numbers' end, ${how}`,
            EXIT_DEADLINE,
            () => document.getElementById("status").textContent === "swap_numbers exited with status 0",
        );
        const end = Date.now() + ROWS_DEADLINE;
        let shown;
        do {
            shown = await rowsShown(page);
        } while (JSON.stringify(shown) !== JSON.stringify(rowsOf(swap.screen)) && Date.now() < end);
        if (JSON.stringify(shown) !== JSON.stringify(rowsOf(swap.screen))) {
            faults.push(`${how}, the rows: ${JSON.stringify(shown)}`);
        }
    }
    if (!page.url().endsWith("#swap_numbers")) {
        faults.push(`the address is ${page.url()}`);
    }
    return faults;
}

const chosen = screens.filter((s) => !options.only || s.name === options.only);
if (chosen.length === 0) {
    console.error(`no screen to check${options.only ? ` named ${options.only}` : ""}`);
    process.exit(1);
}

const failed = [];
const shot = new Set();
// Takes the next screen left, in the table's order, till none is.
const left = [...chosen];
async function browse(first) {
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
        if (first && !options.only) {
            current = "PickedAndRunAgain";
            const why = await picked(page).catch((e) => [e.message]);
            console.log(why.length ? `FAILED PickedAndRunAgain: ${why.join("; ")}` : "ok PickedAndRunAgain");
            if (why.length) {
                failed.push("PickedAndRunAgain");
            }
        }
        for (let screen = left.shift(); screen; screen = left.shift()) {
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
    const browsers = Math.max(1, Math.min(Number(options["at-once"]) || 1, chosen.length));
    await Promise.all(Array.from({ length: browsers }, (_, i) => browse(i === 0)));
} finally {
    server.close();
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
console.log(
    `${chosen.length - failed.length} of ${chosen.length} screens as expected${failed.length ? `; failed: ${failed.join(" ")}` : ""}`,
);
process.exit(failed.length ? 1 : 0);
