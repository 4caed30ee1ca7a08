// A program's run starts as a Worker of its own (worker.js, which lists the messages), named
// with what it runs, so that it starts at once: a page busy opening its terminal would hand a
// first message over late.

// The form of the programs the Worker runs: where the engine has WebAssembly's promise integration
// (JSPI), the one whose reads it suspends; elsewhere their Asyncify form, which only these engines
// fetch. The address may name one (?engine=asyncify, for the checks of that form in an engine that
// has both).
export const form =
    new URLSearchParams(location.search).get("engine") ??
    (typeof WebAssembly.Suspending === "function" ? "jspi" : "asyncify");

// The address of the shipped build of `program`, in the form the engine runs.
export function programUrl(program) {
    return form === "asyncify" ? `wasm/asyncify/${program}.wasm` : `wasm/${program}.wasm`;
}

// The Worker of a run of `program`: its shipped build, which the Worker fetches and compiles
// (`fetched`) or the page hands it (its bytes, or its module compiled before), or a module
// compiled from an edit (`edited`: a plain module, which only the engines with JSPI run).
export function programWorker(program, { fetched, edited }) {
    const asyncify = !edited && form === "asyncify";
    const url = fetched ? programUrl(program) : null;
    return new Worker("worker.js", { type: "module", name: JSON.stringify({ program, asyncify, url }) });
}
