// The compiler's own worker (a module worker), which keeps the compiler's 100 MB and its compiles
// off the page's thread. Messages from the page:
//   { type: "warm" }  load the compiler now (on the first edit, while the learner types);
//   { type: "compile", id, name, source, columns }  compile `source` as `name`.cpp, the
//       diagnostics fitted to `columns`; loads the compiler first if need be.
// Messages to the page:
//   { type: "progress", done, total }  bytes of the compiler loaded so far, inflated;
//   { type: "warm", ms }  the compiler is ready, after `ms` milliseconds;
//   { type: "compiled", id, wasm, diagnostics, outOfMemory, ms }  wasm the module's bytes (an
//       ArrayBuffer, handed over), or null where it did not compile or link; diagnostics clang's
//       and lld's text, ANSI colours kept; outOfMemory what to tell the learner, where memory ran
//       out; ms the compile's milliseconds;
//   { type: "failed", id, message }  the compiler could not load or run (id null outside a compile).
// Compiles run one at a time, in the order asked.
import { compile, load } from "./compiler.js";

let compiler = null;
function loaded() {
    if (compiler === null) {
        const started = performance.now();
        compiler = load(new URL("./", import.meta.url), (done, total) =>
            postMessage({ type: "progress", done, total }),
        );
        compiler.then(
            () => postMessage({ type: "warm", ms: performance.now() - started }),
            // A load that failed (the network, say) is tried again by the next message.
            () => (compiler = null),
        );
    }
    return compiler;
}

let queue = Promise.resolve();
onmessage = ({ data }) => {
    queue = queue.then(() => answer(data));
};

async function answer(message) {
    const id = message.id ?? null;
    try {
        const { clang, flags, pch } = await loaded();
        if (message.type !== "compile") {
            return;
        }
        const started = performance.now();
        const result = await compile(clang, flags, message, pch);
        const wasm = result.wasm === null ? null : result.wasm.slice().buffer;
        postMessage(
            { type: "compiled", id, ...result, wasm, ms: performance.now() - started },
            wasm === null ? [] : [wasm],
        );
    } catch (error) {
        postMessage({ type: "failed", id, message: String(error?.message ?? error) });
    }
}
