// One run of a program, in a Worker of its own, so that the page answers whatever the program
// does and ends it at once (Ctrl-C) by terminating the Worker. The page keeps the terminal and the
// line discipline; here the program's output goes to the page, in order, and each read of
// standard input asks the page for a line and waits for it.
//   page → worker: its name, { program, asyncify, url } in JSON (whether the program is the
//                  Asyncify form, and its address when the Worker is to fetch and compile it),
//                  then where it has no address { module } (the program compiled, or its bytes,
//                  which the Worker compiles) or { unloaded: why } (the page could not fetch it),
//                  and { line } for each read asked;
//   worker → page: { compiled: module } when it compiled the program, { output }, { read: size },
//                  then { exit: status } or { failed: message }.
// A program waits for its line in one of two forms of the same build. Where the engine has
// WebAssembly's promise integration (JSPI), the read suspends it. Elsewhere (WebKit before
// Safari 27) it is the form in wasm/asyncify/, which binaryen's Asyncify made able to unwind its
// stack at a read and rewind it once the line is there; the page fetches it only there.

// The build bundles the shim into this file (web/CMakeLists.txt): a Worker that has only its
// own script to fetch before the program starts sooner.
import { WASI, WASIProcExit, Fd, wasi } from "@bjorn3/browser_wasi_shim";
import { fetchProgram } from "./fetch-program.js";

const PAGE = 65536;
// Asyncify's states, as asyncify_get_state() gives them.
const UNWINDING = 1;
const REWINDING = 2;

// What to run is the Worker's name, so that it starts at once: a page busy opening its terminal
// hands its first message over late.
const { program, asyncify, url } = JSON.parse(self.name);
let moduleArrived = null; // settles with what the page hands over, where the name has no address
let lineArrived = null; // the read waiting for the page's line
self.onmessage = ({ data }) => {
    if ("module" in data) {
        moduleArrived.resolve(data.module);
    } else if ("unloaded" in data) {
        moduleArrived.reject(new Error(data.unloaded));
    } else {
        const resolve = lineArrived;
        lineArrived = null;
        resolve(data.line);
    }
};

// Asks the page for up to `size` bytes of a line (one line at most), or the end of input.
function nextLine(size) {
    postMessage({ read: size });
    return new Promise((resolve) => {
        lineArrived = resolve;
    });
}

// The program compiled here, from its address or its bytes, which the page keeps to run it again.
// A module compiles while it downloads where the server says it is WebAssembly; from its bytes
// otherwise.
async function compile(from) {
    const module =
        typeof from === "string"
            ? await WebAssembly.compileStreaming(fetchProgram(from)).catch(async () =>
                  WebAssembly.compile(await (await fetchProgram(from)).arrayBuffer()),
              )
            : await WebAssembly.compile(from);
    postMessage({ compiled: module });
    return module;
}

async function run(compiled) {
    const module = await compiled;

    // Standard input, output and error are all the terminal, as when a program is started from a
    // shell: a character device, not seekable, so isatty() says yes for each. A read takes what
    // the page handed over for it: the shim reads each buffer of a read in turn.
    class TerminalFd extends Fd {
        pending = new Uint8Array();
        fd_fdstat_get() {
            return { ret: wasi.ERRNO_SUCCESS, fdstat: new wasi.Fdstat(wasi.FILETYPE_CHARACTER_DEVICE, 0) };
        }
        fd_seek() {
            return { ret: wasi.ERRNO_SPIPE, offset: 0n };
        }
        fd_tell() {
            return { ret: wasi.ERRNO_SPIPE, offset: 0n };
        }
        fd_read(size) {
            const data = this.pending.subarray(0, size);
            this.pending = this.pending.subarray(data.length);
            return { ret: wasi.ERRNO_SUCCESS, data };
        }
        fd_write(data) {
            postMessage({ output: data.slice() });
            return { ret: wasi.ERRNO_SUCCESS, nwritten: data.length };
        }
    }
    const terminal = new TerminalFd();
    const shim = new WASI([program], [], [terminal, terminal, terminal]);
    const imports = { ...shim.wasiImport };
    let exports = null;
    // The bytes the read of standard input at `iovs` asks for, all its buffers together.
    const asked = (iovs, count) => {
        const words = new Uint32Array(exports.memory.buffer, iovs, 2 * count);
        return words.reduce((sum, word, i) => (i % 2 ? sum + word : sum), 0);
    };

    let status = 0;
    try {
        if (asyncify) {
            let line = null; // the line a read unwound for, once the page gave it
            let saved = 0; // where Asyncify keeps the stack: a page of memory of its own
            imports.fd_read = (fd, iovs, count, nread) => {
                if (fd === 0) {
                    if (exports.asyncify_get_state() === REWINDING) {
                        exports.asyncify_stop_rewind();
                    } else {
                        line = nextLine(asked(iovs, count));
                        new Uint32Array(exports.memory.buffer, saved, 2).set([saved + 8, saved + PAGE]);
                        exports.asyncify_start_unwind(saved);
                        return 0;
                    }
                }
                return shim.wasiImport.fd_read(fd, iovs, count, nread);
            };
            ({ exports } = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: imports }));
            shim.inst = { exports };
            // Past the memory the program has: its allocator takes the pages after this one.
            saved = exports.memory.grow(1) * PAGE;
            for (;;) {
                exports._start();
                if (exports.asyncify_get_state() !== UNWINDING) {
                    break;
                }
                exports.asyncify_stop_unwind();
                terminal.pending = await line;
                exports.asyncify_start_rewind(saved);
            }
        } else {
            imports.fd_read = new WebAssembly.Suspending(async (fd, iovs, count, nread) => {
                if (fd === 0) {
                    terminal.pending = await nextLine(asked(iovs, count));
                }
                return shim.wasiImport.fd_read(fd, iovs, count, nread);
            });
            ({ exports } = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: imports }));
            shim.inst = { exports };
            await WebAssembly.promising(exports._start)();
        }
    } catch (e) {
        if (!(e instanceof WASIProcExit)) {
            throw e;
        }
        status = e.code;
    }
    postMessage({ exit: status });
}

run(
    url
        ? compile(url)
        : new Promise((resolve, reject) => {
              moduleArrived = { resolve, reject };
          }).then((given) => (given instanceof WebAssembly.Module ? given : compile(given))),
).catch((e) => postMessage({ failed: e.message }));
