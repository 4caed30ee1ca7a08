// The page's compiler in a real browser, headless: the compile worker of the assembled page,
// served as it is on loopback, warmed, then given two edits of hello_words.cpp: a changed
// greeting, whose module must run (under node's WASI here) and greet so, and a missing semicolon,
// whose diagnostics must point at its line. Prints the times the worker took.
//   node web/compile-check.mjs --browser chromium|firefox --page DIR --modules NODE_MODULES
//       [--fault shipped-source --expect-failure TEXT]
// --fault serves the page with a fault made on purpose; with --expect-failure the check passes
// only if one of its assertions fails, saying TEXT (not on any other failure: a browser that
// did not start, a deadline).
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { launch, serve } from "./local.mjs";

const { values: options } = parseArgs({
    options: {
        browser: { type: "string", default: "chromium" },
        page: { type: "string", default: "build/web" },
        modules: { type: "string", default: "build/web-build/web/npm/node_modules" },
        fault: { type: "string" },
        "expect-failure": { type: "string" },
    },
});
const require = createRequire(join(resolve(options.modules), "resolve.js"));
const puppeteer = require("puppeteer-core");
const root = resolve(options.page);
const runner = fileURLToPath(new URL("../cmake/toolchains/wasi-run.mjs", import.meta.url));

// Deadlines, in milliseconds: the compiler loaded (100 MB inflated and compiled), and one compile.
const WARM_DEADLINE = 120000;
const COMPILE_DEADLINE = 60000;

// Faults made on purpose, each a change to one file of the page as it is served.
const faults = {
    // The worker compiles the program's shipped source, not the edit it was given.
    "shipped-source": [
        "compiler/compile-worker.js",
        "await compile(clang, flags, message, pch)",
        "await compile(clang, flags, { ...message, source: await (await fetch(`../src/${message.name}.cpp`)).text() }, pch)",
    ],
};
const fault = faults[options.fault];
if (options.fault !== undefined && fault === undefined) {
    throw new Error(`no fault ${options.fault}: ${Object.keys(faults).join(", ")}`);
}

const blank = "<!doctype html><html><head><meta charset=utf-8><title>compile check</title></head></html>";
const { server, base } = await serve(root, (path, bytes) => {
    if (path === "/compile-check.html") {
        return blank;
    }
    if (!fault || path !== `/${fault[0]}` || bytes === null) {
        return bytes;
    }
    const text = bytes.toString();
    if (!text.includes(fault[1])) {
        throw new Error(`the fault ${options.fault} finds nothing to change in ${fault[0]}`);
    }
    return Buffer.from(text.replace(fault[1], fault[2]));
});

const shipped = readFileSync(join(root, "src/hello_words.cpp"), "utf8");
const greeting = shipped.replace('"Hello"', '"Howdy"');
const broken = shipped.replace("std::cout << std::endl;", "std::cout << std::endl");
assert.notEqual(greeting, shipped, "no greeting to change in hello_words.cpp");
assert.notEqual(broken, shipped, "no semicolon to take out of hello_words.cpp");
const brokenLine = broken.split("\n").findIndex((line) => line.endsWith("std::cout << std::endl")) + 1;
// The text without its colours (ANSI escapes, which the rule against control characters would refuse).
// eslint-disable-next-line no-control-regex
const plain = (text) => text.replaceAll(/\x1b\[[0-9;]*m/g, "");

// In the page: the worker started, warmed, and each edit compiled in turn, with deadlines.
async function inBrowser(edits, deadlines) {
    /* global Worker */
    const worker = new Worker("compiler/compile-worker.js", { type: "module" });
    const next = (type, deadline) =>
        new Promise((done, fail) => {
            const timer = setTimeout(() => fail(new Error(`no ${type} message within ${deadline} ms`)), deadline);
            worker.onerror = (event) => fail(new Error(`the worker failed: ${event.message}`));
            worker.onmessage = ({ data }) => {
                if (data.type === "failed") {
                    fail(new Error(`the worker failed: ${data.message}`));
                } else if (data.type === type) {
                    clearTimeout(timer);
                    done(data);
                }
            };
        });
    try {
        const warming = next("warm", deadlines.warm);
        worker.postMessage({ type: "warm" });
        const { ms: warm } = await warming;
        const results = [];
        for (const [id, source] of edits.entries()) {
            const compiled = next("compiled", deadlines.compile);
            worker.postMessage({ type: "compile", id, name: "hello_words", source, columns: 80 });
            const { wasm, diagnostics, ms } = await compiled;
            // As text: the bytes of the module, one a character.
            const bytes =
                wasm === null ? null : Array.from(new Uint8Array(wasm), (b) => String.fromCharCode(b)).join("");
            results.push({ id, bytes, diagnostics, ms });
        }
        return { warm, results };
    } finally {
        worker.terminate();
    }
}

const scratch = mkdtempSync(join(tmpdir(), "prova-compile-check-"));
let failure = null;
try {
    const browser = await launch(puppeteer, options.browser);
    try {
        const page = await browser.newPage();
        await page.goto(`${base}/compile-check.html`);
        const { warm, results } = await page.evaluate(inBrowser, [greeting, broken], {
            warm: WARM_DEADLINE,
            compile: COMPILE_DEADLINE,
        });
        console.log(
            `${options.browser}: compiler ready in ${(warm / 1000).toFixed(2)} s; compiles in ` +
                results.map(({ ms }) => `${(ms / 1000).toFixed(2)} s`).join(", "),
        );

        const [edited, failed] = results;
        assert.ok(edited.bytes !== null, `the changed greeting did not compile:\n${plain(edited.diagnostics)}`);
        const module = join(scratch, "hello_words.wasm");
        writeFileSync(module, Buffer.from(edited.bytes, "latin1"));
        const ran = spawnSync(process.execPath, ["--no-warnings", runner, module], { input: "", timeout: 20000 });
        assert.equal(ran.status, 0, `the module compiled ended with ${ran.status}: ${ran.stderr}`);
        assert.equal(
            ran.stdout.toString(),
            "Howdy C++ World from Tolbrane and the Brenlox! \n",
            "not the edit's greeting",
        );

        assert.equal(failed.bytes, null, "a source with a missing semicolon gave a module");
        assert.match(plain(failed.diagnostics), new RegExp(`^hello_words\\.cpp:${brokenLine}:\\d+: error:`, "m"));
        console.log(`${options.browser}: the edit ran, and the missing semicolon was found at line ${brokenLine}`);
    } finally {
        await browser.close();
    }
} catch (error) {
    failure = error;
} finally {
    server.close();
    rmSync(scratch, { recursive: true, force: true });
}

const expected = options["expect-failure"];
if (expected !== undefined) {
    if (failure instanceof assert.AssertionError && failure.message.includes(expected)) {
        console.log(`the fault ${options.fault} was caught: ${failure.message}`);
        process.exit(0);
    }
    console.error(
        `FAILED: the fault ${options.fault} was not caught as "${expected}": ${failure?.stack ?? "no failure"}`,
    );
    process.exit(1);
}
if (failure !== null) {
    console.error(`FAILED: ${failure.stack ?? failure}`);
    process.exit(1);
}
