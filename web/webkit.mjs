// WebKit, the engine of Safari, for the browser checks and the benchmark: WebKitGTK's MiniBrowser
// driven by WebKitWebDriver over W3C WebDriver (plain HTTP), on an X display of its own (Xvfb),
// shaped as the part of puppeteer's browser and page that they use. Each launch starts its own
// Xvfb and driver, and close() stops both, as does this process's end.
//   PROVA_MINIBROWSER, PROVA_WEBKITWEBDRIVER, PROVA_XVFB name other programs.
import { spawn } from "node:child_process";
import { writeFile } from "node:fs/promises";
import { createServer } from "node:net";

const MINIBROWSER = process.env.PROVA_MINIBROWSER ?? "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
const DRIVER = process.env.PROVA_WEBKITWEBDRIVER ?? "/usr/bin/WebKitWebDriver";
const XVFB = process.env.PROVA_XVFB ?? "/usr/bin/Xvfb";
// Deadlines, in milliseconds: Xvfb and the driver ready, a stopped process gone, one request.
const START_DEADLINE = 30000;
const STOP_DEADLINE = 5000;
const REQUEST_DEADLINE = 60000;

// Every process started here, stopped at the latest when node exits.
const started = new Set();
process.on("exit", () => {
    for (const child of started) {
        child.kill("SIGKILL");
    }
});

function start(command, args, env, stdio = "ignore") {
    const child = spawn(command, args, { env: { ...process.env, ...env }, stdio });
    started.add(child);
    child.gone = new Promise((done) => child.once("exit", done));
    child.gone.then(() => started.delete(child));
    child.once("error", () => {}); // seen as its exit
    return child;
}

async function stop(child) {
    if (child.exitCode === null && child.signalCode === null) {
        child.kill("SIGTERM");
        const timer = setTimeout(() => child.kill("SIGKILL"), STOP_DEADLINE);
        await child.gone;
        clearTimeout(timer);
    }
}

// Resolves to what `promise` gives, or rejects when `deadline` passes first, saying what was waited for.
async function within(promise, deadline, what) {
    let timer;
    const late = new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error(`time-out after ${deadline} ms waiting for ${what}`)), deadline);
    });
    try {
        return await Promise.race([promise, late]);
    } finally {
        clearTimeout(timer);
    }
}

// An X display of its own: Xvfb picks a free one and writes its number to the pipe.
async function display() {
    const xvfb = start(XVFB, ["-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"], {}, [
        "ignore",
        "ignore",
        "pipe",
        "pipe",
    ]);
    let said = "";
    let errors = "";
    xvfb.stderr.on("data", (chunk) => (errors += chunk));
    const number = new Promise((resolve, reject) => {
        xvfb.stdio[3].on("data", (chunk) => {
            said += chunk;
            if (said.includes("\n")) {
                resolve(said.trim());
            }
        });
        xvfb.gone.then((code) => reject(new Error(`Xvfb exited (${code}): ${errors.trim()}`)));
    });
    try {
        return { xvfb, name: `:${await within(number, START_DEADLINE, "Xvfb's display")}` };
    } catch (e) {
        await stop(xvfb);
        throw e;
    }
}

// A port free on loopback for the driver to listen on.
function freePort() {
    return new Promise((resolve, reject) => {
        const server = createServer();
        server.once("error", reject);
        server.listen(0, "127.0.0.1", () => {
            const { port } = server.address();
            server.close(() => resolve(port));
        });
    });
}

class TimeoutError extends Error {
    name = "TimeoutError";
}

// WebDriver's key values for the keys puppeteer names.
const keyValues = {
    Enter: "\uE007",
    Tab: "\uE004",
    Backspace: "\uE003",
    Control: "\uE009",
    KeyA: "a",
    KeyC: "c",
    KeyD: "d",
    KeyU: "u",
    KeyW: "w",
    Backslash: "\\",
};

// A script run in the page: `fn` (a function, or its text) applied to `args`.
const script = (fn, args) => ({ script: `return (${fn}).apply(null, arguments);`, args });

class Page {
    constructor(session) {
        this.session = session;
        this.keyboard = {
            press: (key) => this.keys([key]),
            down: (key) => this.keyActions([{ type: "keyDown", value: keyValues[key] ?? key }]),
            up: (key) => this.keyActions([{ type: "keyUp", value: keyValues[key] ?? key }]),
            type: (text) => this.keys([...text]),
        };
    }
    keys(keys) {
        return this.keyActions(
            keys.flatMap((key) => {
                const value = keyValues[key] ?? key;
                return [
                    { type: "keyDown", value },
                    { type: "keyUp", value },
                ];
            }),
        );
    }
    keyActions(actions) {
        return this.session.send("POST", "actions", { actions: [{ type: "key", id: "keys", actions }] });
    }
    // Nothing to be told of: WebDriver does not report a page's errors.
    on() {}
    setDefaultNavigationTimeout() {}
    setViewport({ width, height }) {
        return this.session.send("POST", "window/rect", { width, height });
    }
    goto(url) {
        return this.session.send("POST", "url", { url });
    }
    evaluate(fn, ...args) {
        return this.session.send("POST", "execute/sync", script(fn, args));
    }
    $eval(selector, fn, ...args) {
        return this.evaluate(
            `(selector, ...args) => (${fn})(document.querySelector(selector), ...args)`,
            selector,
            ...args,
        );
    }
    $$eval(selector, fn, ...args) {
        return this.evaluate(
            `(selector, ...args) => (${fn})([...document.querySelectorAll(selector)], ...args)`,
            selector,
            ...args,
        );
    }
    async waitForFunction(fn, { timeout, polling }, ...args) {
        const end = Date.now() + timeout;
        for (;;) {
            if (await this.evaluate(fn, ...args)) {
                return;
            }
            if (Date.now() >= end) {
                throw new TimeoutError(`waiting for the page failed: ${timeout} ms exceeded`);
            }
            await new Promise((done) => setTimeout(done, polling));
        }
    }
    async click(selector) {
        const found = await this.session.send("POST", "element", { using: "css selector", value: selector });
        await this.session.send("POST", `element/${Object.values(found)[0]}/click`, {});
    }
    async screenshot({ path }) {
        await writeFile(path, Buffer.from(await this.session.send("GET", "screenshot"), "base64"));
    }
}

class Browser {
    constructor(xvfb, driver, url, session, capabilities) {
        Object.assign(this, { xvfb, driver, url, id: session, capabilities });
    }
    async send(method, path, body) {
        const response = await within(
            fetch(`${this.url}/session/${this.id}/${path}`, {
                method,
                headers: { "Content-Type": "application/json" },
                body: body === undefined ? undefined : JSON.stringify(body),
            }),
            REQUEST_DEADLINE,
            `WebKitWebDriver: ${method} ${path}`,
        );
        const { value } = await response.json();
        if (!response.ok) {
            throw new Error(`WebKitWebDriver: ${method} ${path}: ${value.error}: ${value.message}`);
        }
        return value;
    }
    // The processes of the browser, for those who count what they do: the driver started them all.
    process() {
        return this.driver;
    }
    version() {
        return `WebKitGTK MiniBrowser ${this.capabilities.browserVersion}`;
    }
    async newPage() {
        return new Page(this);
    }
    // A MiniBrowser of its own, as puppeteer's fresh context: nothing kept from another load (the
    // service worker, its cache, the engine's caches). Its close() ends that MiniBrowser alone.
    // WebKitWebDriver has one session at a time: the browser's own ends first, and one context
    // is to be closed before the next.
    async createBrowserContext() {
        await this.endSession();
        const { sessionId, capabilities } = await sessionOf(this);
        const context = new Browser(null, null, this.url, sessionId, capabilities);
        context.close = () => context.endSession();
        return context;
    }
    async endSession() {
        if (this.ended) {
            return;
        }
        this.ended = true;
        try {
            await within(
                fetch(`${this.url}/session/${this.id}`, { method: "DELETE" }),
                STOP_DEADLINE,
                "the session's end",
            );
        } catch {
            // the processes are stopped all the same
        }
    }
    async close() {
        await this.endSession();
        await stop(this.driver);
        await stop(this.xvfb);
    }
}

// A new WebKitWebDriver session: a MiniBrowser of its own.
async function newSession(url) {
    const response = await within(
        fetch(`${url}/session`, {
            method: "POST",
            headers: { "Content-Type": "application/json" },
            body: JSON.stringify({
                capabilities: {
                    alwaysMatch: {
                        "webkitgtk:browserOptions": { binary: MINIBROWSER, args: ["--automation"] },
                    },
                },
            }),
        }),
        START_DEADLINE,
        "a WebKitWebDriver session",
    );
    const { value } = await response.json();
    if (!response.ok) {
        throw new Error(`WebKitWebDriver: no session: ${value.error}: ${value.message}`);
    }
    return value;
}

// Xvfb, and WebKitWebDriver on its display, ready for a session.
async function processes() {
    const { xvfb, name } = await display();
    let driver = null;
    try {
        const port = await freePort();
        // Without compositing, the page is drawn on the CPU as it changes: with it, Mesa's software
        // GL kept several cores busy redrawing the terminal's blinking cursor.
        driver = start(DRIVER, [`--port=${port}`], { DISPLAY: name, WEBKIT_DISABLE_COMPOSITING_MODE: "1" });
        const url = `http://127.0.0.1:${port}`;
        const end = Date.now() + START_DEADLINE;
        for (;;) {
            const ready = await fetch(`${url}/status`)
                .then((r) => r.json())
                .then(({ value }) => value.ready)
                .catch(() => false);
            if (ready) {
                return { xvfb, driver, url };
            }
            if (driver.exitCode !== null || Date.now() >= end) {
                throw new Error(`WebKitWebDriver did not start (on port ${port}, display ${name})`);
            }
            await new Promise((done) => setTimeout(done, 100));
        }
    } catch (e) {
        if (driver) {
            await stop(driver);
        }
        await stop(xvfb);
        throw e;
    }
}

// A new session of the driver that `browser` holds. On a machine under a heavy load a MiniBrowser
// was seen not to open its display ("cannot open display"), and the driver to wait for it on:
// where no session comes, the driver and its display are started again, once, saying so.
async function sessionOf(browser) {
    try {
        return await newSession(browser.url);
    } catch (e) {
        console.log(`WebKit: ${e.message}; its driver and display are started again`);
        await stop(browser.driver);
        await stop(browser.xvfb);
        Object.assign(browser, await processes());
        return newSession(browser.url);
    }
}

export async function launchWebKit() {
    const browser = new Browser(null, null, null, null, null);
    Object.assign(browser, await processes());
    try {
        const { sessionId, capabilities } = await sessionOf(browser);
        return Object.assign(browser, { id: sessionId, capabilities });
    } catch (e) {
        await stop(browser.driver);
        await stop(browser.xvfb);
        throw e;
    }
}
