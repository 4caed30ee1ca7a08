// Measures the page (the web preset's build/web) and prints a table:
//   weight  each file it loads for a program, its bytes and gzip -9 bytes, by kind (wasm,
//           scripts, styles, page), against 200 KB for each .wasm of the JSPI form and 300 KB
//           for each of the Asyncify form (wasm/asyncify/), which an engine fetches instead;
//   start   in each engine (Chromium, Firefox: the JSPI form; WebKit: the Asyncify form), the
//           time from navigation to the first prompt (the program waits at it, its prompt in the
//           terminal), median of 10 loads, each in a fresh browser context (a cold cache, no
//           service worker kept from a load before), beside the time to an empty xterm.js
//           terminal, loaded the same way in the same run, against 1.5 times that time; and the
//           spread of each, its quartiles.
// Information, not a test: it exits 0 whatever the figures, and 1 only when it cannot measure.
//   node bench/web.mjs [--page build/web] [--modules build/web-build/web/npm/node_modules]
//       [--program sum_two_integers] [--loads 10] [--browsers chromium,firefox,webkit]
import { createRequire } from "node:module";
import { readFile, readdir, stat } from "node:fs/promises";
import { dirname, extname, join, relative, resolve } from "node:path";
import { parseArgs } from "node:util";
import { gzipSync } from "node:zlib";
import { launch, serve } from "../web/local.mjs";

const { values: options } = parseArgs({
  options: {
    page: { type: "string", default: "build/web" },
    modules: {
      type: "string",
      default: "build/web-build/web/npm/node_modules",
    },
    program: { type: "string", default: "sum_two_integers" },
    loads: { type: "string", default: "10" },
    browsers: { type: "string", default: "chromium,firefox,webkit" },
  },
});
const require = createRequire(join(resolve(options.modules), "resolve.js"));
const puppeteer = require("puppeteer-core");
const root = resolve(options.page);
const loads = Number(options.loads);
// The most a program may weigh in each form, by its folder.
const wasmLimits = { wasm: 200 * 1000, "wasm/asyncify": 300 * 1000 };
const startLimit = 1.5;

// The empty terminal: xterm.js and its styles from the page's folder, opened with the page's
// options (web/terminal.js, which the page's prova.js bundles), nothing written.
const terminalOptions = await readFile(
  new URL("../web/terminal.js", import.meta.url),
);
const empty = `<!doctype html><html><head><meta charset="utf-8"><link rel="stylesheet" href="xterm/xterm.css">
<script type="module">
import { Terminal } from "./xterm/xterm.js";
import { options } from "./bench-terminal.js";
const term = new Terminal(options);
term.open(document.getElementById("terminal"));
term.write(new Uint8Array(), () => performance.mark("prova:first-read"));
</script></head><body><div id="terminal"></div></body></html>`;

// Nothing is kept between loads: each has a fresh browser context (in WebKit a MiniBrowser of its
// own), nor by the HTTP cache.
const { server, base } = await serve(
  root,
  (path, bytes) =>
    ({ "/bench-empty.html": empty, "/bench-terminal.js": terminalOptions })[
      path
    ] ?? bytes,
  {
    "Cache-Control": "no-store",
  },
);

async function files(dir) {
  const found = [];
  for (const entry of await readdir(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    found.push(...(entry.isDirectory() ? await files(path) : [path]));
  }
  return found;
}

const kib = (n) => `${(n / 1000).toFixed(1)} KB`;
// The value a fraction `q` of the way through `xs` sorted, between its neighbours.
const quantile = (xs, q) => {
  const sorted = [...xs].sort((a, b) => a - b);
  const at = (sorted.length - 1) * q;
  const below = Math.floor(at);
  return (
    sorted[below] + (sorted[Math.ceil(at)] - sorted[below]) * (at - below)
  );
};
const median = (xs) => quantile(xs, 0.5);

// The weight: the files of the page but the sources and licences, which it loads only to show,
// and the compiler (compiler/), which it loads only once a program is edited (bench/compile.mjs).
const kinds = {
  ".wasm": "wasm",
  ".js": "scripts",
  ".css": "styles",
  ".html": "page",
};
const totals = {};
console.log("weight (bytes, and gzip -9)");
const wasmOver = {};
for (const path of (await files(root)).sort()) {
  const kind = kinds[extname(path)];
  if (!kind || relative(root, path).startsWith("compiler/")) {
    continue;
  }
  const bytes = await readFile(path);
  const size = (await stat(path)).size;
  const gzip = gzipSync(bytes, { level: 9 }).length;
  totals[kind] ??= { size: 0, gzip: 0 };
  totals[kind].size += size;
  totals[kind].gzip += gzip;
  if (kind === "wasm") {
    const form = dirname(relative(root, path));
    wasmOver[form] ??= [];
    if (size > wasmLimits[form]) {
      wasmOver[form].push(relative(root, path));
    }
    console.log(
      `  ${relative(root, path).padEnd(30)} ${kib(size).padStart(10)} ${kib(gzip).padStart(10)}`,
    );
  }
}
for (const [kind, { size, gzip }] of Object.entries(totals)) {
  console.log(
    `  ${`all ${kind}`.padEnd(30)} ${kib(size).padStart(10)} ${kib(gzip).padStart(10)}`,
  );
}
for (const [form, limit] of Object.entries(wasmLimits)) {
  const over = wasmOver[form];
  const said = !over
    ? "none there"
    : over.length
      ? `missed by ${over.join(", ")}`
      : "met";
  console.log(`  each ${form}/*.wasm at most ${kib(limit)}: ${said}`);
}

// One load with a cold cache: the milliseconds from navigation to the mark.
async function load(browser, url) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.goto("about:blank");
    await page.goto(url, { timeout: 30000 });
    await page.waitForFunction(
      () => performance.getEntriesByName("prova:first-read").length > 0,
      {
        timeout: 30000,
        polling: 10,
      },
    );
    return await page.evaluate(
      () => performance.getEntriesByName("prova:first-read")[0].startTime,
    );
  } finally {
    await context.close();
  }
}

let status = 0;
for (const name of options.browsers.split(",")) {
  let browser = null;
  try {
    browser = await launch(puppeteer, name);
    const page = [];
    const terminal = [];
    await load(browser, `${base}/bench-empty.html`); // the browser's own first start, counted in neither
    // Alternately, so that whatever else the machine does weighs on both alike.
    for (let i = 0; i < loads; ++i) {
      terminal.push(await load(browser, `${base}/bench-empty.html`));
      page.push(await load(browser, `${base}/index.html#${options.program}`));
    }
    const ratio = median(page) / median(terminal);
    const times = (ts) =>
      `quartiles ${quantile(ts, 0.25).toFixed(0)}-${quantile(ts, 0.75).toFixed(0)}: ${ts.map((t) => t.toFixed(0)).join(" ")}`;
    console.log(
      `start in ${name} (${await browser.version()}, median of ${loads} loads, each in a fresh context)`,
    );
    console.log(
      `  first prompt of ${options.program}: ${median(page).toFixed(0)} ms (${times(page)})`,
    );
    console.log(
      `  empty xterm.js terminal:        ${median(terminal).toFixed(0)} ms (${times(terminal)})`,
    );
    console.log(
      `  ratio ${ratio.toFixed(2)}, at most ${startLimit}: ${ratio <= startLimit ? "met" : "missed"}`,
    );
  } catch (e) {
    console.error(`bench/web.mjs: cannot measure in ${name}: ${e.message}`);
    status = 1;
  } finally {
    await browser?.close();
  }
}
server.close();
process.exit(status);
