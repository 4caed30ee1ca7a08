// Measures the page's compiler (the web preset's build/web) and prints a table, for each browser:
//   fetched  the bytes of the compiler's files the page fetched (what the server sent);
//   first    from the compile worker's start, in a fresh profile (nothing cached), to its first
//            compile's end: the compiler fetched, inflated and its code compiled, then the compile
//            (load and compile apart too), against 10 s;
//   later    a compile after that, the median of the rest, against 1.5 times native;
//   memory   the most the browser's processes held at once during all that, above what they held
//            before the worker started (Linux's resident sizes, summed);
// beside native: Debian's clang++-19 compiling and linking the same file with the same flags,
// the median of as many, in the same run. The file is hello_words.cpp as the page has it.
// Information, not a test: it exits 0 whatever the figures, and 1 only when it cannot measure.
//   node bench/compile.mjs [--page build/web] [--modules build/web-build/web/npm/node_modules]
//       [--browsers chromium,firefox] [--compiles 4]
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { parseArgs } from "node:util";
import { TARGET } from "../web/compiler.js";
import { launch, serve } from "../web/local.mjs";

const { values: options } = parseArgs({
    options: {
        page: { type: "string", default: "build/web" },
        modules: { type: "string", default: "build/web-build/web/npm/node_modules" },
        browsers: { type: "string", default: "chromium,firefox" },
        compiles: { type: "string", default: "4" },
    },
});
const require = createRequire(join(resolve(options.modules), "resolve.js"));
const puppeteer = require("puppeteer-core");
const root = resolve(options.page);
const compiles = Math.max(2, Number(options.compiles));
const firstLimit = 10;
const laterLimit = 1.5;
// Deadlines, in milliseconds: the compiler loaded, and one compile.
const WARM_DEADLINE = 120000;
const COMPILE_DEADLINE = 60000;

const source = readFileSync(join(root, "src/hello_words.cpp"), "utf8");
const flags = JSON.parse(readFileSync(join(root, "compiler/flags.json"), "utf8"));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];
const seconds = (ms) => `${(ms / 1000).toFixed(2)} s`;

// Native: the same compile and link, with the toolchain's name for the target.
function native() {
    const scratch = mkdtempSync(join(tmpdir(), "prova-bench-compile-"));
    try {
        writeFileSync(join(scratch, "hello_words.cpp"), source);
        const args = [
            "--target=wasm32-wasi",
            ...flags.compile,
            ...flags.link,
            "hello_words.cpp",
            "-o",
            "hello_words.wasm",
        ];
        const times = [];
        for (let i = 0; i < compiles; i++) {
            const started = performance.now();
            execFileSync("clang++-19", args, { cwd: scratch, stdio: ["ignore", "ignore", "inherit"], timeout: 60000 });
            times.push(performance.now() - started);
        }
        return median(times);
    } finally {
        rmSync(scratch, { recursive: true, force: true });
    }
}

// The resident bytes of process `pid` and all its descendants, from /proc.
function residentOfTree(pid) {
    const parents = new Map();
    const resident = new Map();
    for (const entry of readdirSync("/proc")) {
        if (!/^\d+$/.test(entry)) {
            continue;
        }
        try {
            const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
            const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
            parents.set(Number(entry), Number(fields[1]));
            // The 24th field of stat (the 22nd after the name): resident pages.
            resident.set(Number(entry), Number(fields[21]) * 4096);
        } catch {
            // The process ended meanwhile.
        }
    }
    let total = 0;
    for (const [child] of resident) {
        for (let p = child; p; p = parents.get(p)) {
            if (p === pid) {
                total += resident.get(child);
                break;
            }
        }
    }
    return total;
}

// In the page: the worker started, then `count` compiles of `source`, with deadlines.
async function inBrowser(source, count, deadlines) {
    /* global Worker */
    const started = performance.now();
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
        const times = [];
        for (let id = 0; id < count; id++) {
            const compiled = next("compiled", id === 0 ? deadlines.warm : deadlines.compile);
            worker.postMessage({ type: "compile", id, name: "hello_words", source, columns: 80 });
            const { wasm, diagnostics, ms } = await compiled;
            if (wasm === null) {
                throw new Error(`hello_words.cpp did not compile: ${diagnostics}`);
            }
            times.push({ ms, end: performance.now() - started });
        }
        return times;
    } finally {
        worker.terminate();
    }
}

let fetched = 0;
const { server, base } = await serve(root, (path, bytes) => {
    if (path === "/bench-compile.html") {
        return "<!doctype html><html><head><meta charset=utf-8><title>compile bench</title></head></html>";
    }
    if (path.startsWith("/compiler/") && bytes !== null) {
        fetched += bytes.length;
    }
    return bytes;
});

const rows = [];
let failed = false;
try {
    const nativeMs = native();
    for (const name of options.browsers.split(",")) {
        const browser = await launch(puppeteer, name);
        try {
            const page = await browser.newPage();
            await page.goto(`${base}/bench-compile.html`);
            fetched = 0;
            const pid = browser.process().pid;
            const before = residentOfTree(pid);
            let most = before;
            const sampler = setInterval(() => (most = Math.max(most, residentOfTree(pid))), 100);
            let times;
            try {
                times = await page.evaluate(inBrowser, source, compiles, {
                    warm: WARM_DEADLINE,
                    compile: COMPILE_DEADLINE,
                });
            } finally {
                clearInterval(sampler);
            }
            const [first, ...later] = times;
            const laterMs = median(later.map(({ ms }) => ms));
            rows.push([
                name,
                `${(fetched / 1e6).toFixed(1)} MB`,
                `${seconds(first.end)} (load ${seconds(first.end - first.ms)}, compile ${seconds(first.ms)})` +
                    `${first.end > firstLimit * 1000 ? " OVER" : ""}`,
                `${seconds(laterMs)} = ${(laterMs / nativeMs).toFixed(2)}x native${laterMs > laterLimit * nativeMs ? " OVER" : ""}`,
                `${((most - before) / 1e6).toFixed(0)} MB`,
            ]);
        } finally {
            await browser.close();
        }
    }
    console.log(
        `hello_words.cpp, ${TARGET.replace("--target=", "")}; native clang++-19: ${seconds(nativeMs)} ` +
            `(median of ${compiles}); first within ${firstLimit} s, later within ${laterLimit}x native\n`,
    );
    const header = ["browser", "fetched", "first (worker started to compiled)", "later (median)", "memory"];
    const widths = header.map((h, i) => Math.max(h.length, ...rows.map((row) => row[i].length)));
    for (const row of [header, ...rows]) {
        console.log(row.map((cell, i) => cell.padEnd(widths[i])).join("  "));
    }
} catch (error) {
    console.error(`bench/compile: cannot measure: ${error.stack ?? error}`);
    failed = true;
} finally {
    server.close();
}
process.exit(failed ? 1 : 0);
