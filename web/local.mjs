// What the browser checks (web/check.mjs and the others) and the benchmark (bench/web.mjs) share: the page
// served by a plain static server on loopback (with a fault made on purpose, for a check of it), and
// a headless browser as this closed machine needs it.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize } from "node:path";
import { launchWebKit } from "./webkit.mjs";

const types = {
    ".html": "text/html",
    ".js": "text/javascript",
    ".mjs": "text/javascript",
    ".css": "text/css",
    ".wasm": "application/wasm",
    ".cpp": "text/plain",
    ".txt": "text/plain",
    ".svg": "image/svg+xml",
    ".webmanifest": "application/manifest+json",
};

// Serves the folder `root` as it is; `body(path, bytes)` may give other bytes for a file (a page
// of its own, or a fault made on purpose); `headers` go with every file. Resolves to the server
// and its address.
export async function serve(root, body = (path, bytes) => bytes, headers = {}) {
    const server = createServer(async (request, response) => {
        const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname));
        try {
            const bytes = await body(path, await readFile(join(root, path)).catch(() => null));
            if (bytes === null) {
                throw new Error(`no ${path} in ${root}`);
            }
            response.writeHead(200, { ...headers, "Content-Type": types[extname(path)] ?? "application/octet-stream" });
            response.end(bytes);
        } catch (e) {
            response.writeHead(404).end(String(e));
        }
    });
    await new Promise((done) => server.listen(0, "127.0.0.1", done));
    return { server, base: `http://127.0.0.1:${server.address().port}` };
}

// Debian's chromium or firefox-esr (PROVA_CHROMIUM, PROVA_FIREFOX name others), headless, or
// WebKitGTK's MiniBrowser on a display of its own (webkit.mjs). Chromium asks for nothing on the
// network, which this machine's closed network would refuse, and runs unprotected only where it
// cannot run otherwise: as root.
// A file of the page as served with the fault NAME made in it, where FAULT is
// [path, text, replacement] and PATH is that file: a fault that finds nothing to change is an
// error, so that a check of it cannot pass by changing nothing.
export function withFault(name, fault, path, bytes) {
    if (!fault || path !== `/${fault[0]}` || bytes === null) {
        return bytes;
    }
    const text = bytes.toString();
    if (!text.includes(fault[1])) {
        throw new Error(`the fault ${name} finds nothing to change in ${fault[0]}`);
    }
    return Buffer.from(text.replace(fault[1], fault[2]));
}

export function launch(puppeteer, name) {
    if (name === "webkit") {
        return launchWebKit();
    }
    if (name === "firefox") {
        return puppeteer.launch({
            browser: "firefox",
            executablePath: process.env.PROVA_FIREFOX ?? "/usr/bin/firefox-esr",
            headless: true,
            timeout: 60000,
        });
    }
    const args = [
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
    ];
    if (process.getuid?.() === 0) {
        args.push("--no-sandbox");
    }
    return puppeteer.launch({
        browser: "chrome",
        executablePath: process.env.PROVA_CHROMIUM ?? "/usr/bin/chromium",
        args,
        headless: true,
        timeout: 60000,
    });
}
