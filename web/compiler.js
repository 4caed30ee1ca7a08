// The compiler in the page: a learner's edit of a program compiled and linked, in the browser, by
// @yowasp/clang (clang and lld built for WebAssembly, with a WASI sysroot), with what the programs
// themselves are built with (flags.json, which the build writes), warnings shown but never fatal.
// compile() runs in node too, given the package's module; load() is the browser's way in.

// This compiler's name for the target that Debian's clang-19 calls wasm32-wasi.
export const TARGET = "--target=wasm32-wasip1";

// What a learner is told when a compile needs more memory than the browser gives.
export const OUT_OF_MEMORY =
    "The compiler ran out of memory: close other tabs or programs, or reload the page, and compile again.";

// The programs' includes (the build gathers them from their sources into the header) are
// compiled once, by the page's build, into a precompiled header, which a compile reads instead of
// parsing them again: a third of the time. It comes first, as if included before the source.
export const PCH = { header: "includes.hpp", file: "includes.pch" };

// The arguments that compile the precompiled header; with no time in it, the same bytes each time.
export function pchArguments(flags) {
    return [
        "clang++",
        TARGET,
        ...flags.compile,
        "-Xclang",
        "-fno-pch-timestamp",
        "-x",
        "c++-header",
        PCH.header,
        "-o",
        PCH.file,
    ];
}

// Every argument of the compile of `name`.cpp into `name`.wasm, its diagnostics in colour (ANSI
// escapes, for the terminal) and fitted to `columns`, with the precompiled header if `pch`.
export function compilerArguments(flags, name, columns, pch) {
    return [
        "clang++",
        TARGET,
        ...flags.compile,
        ...flags.link,
        "-fcolor-diagnostics",
        "-fansi-escape-codes",
        `-fmessage-length=${columns}`,
        ...(pch ? ["-include-pch", PCH.file] : []),
        `${name}.cpp`,
        "-o",
        `${name}.wasm`,
    ];
}

// Whether `error`, thrown by a compile, means that memory ran out: the browser refused the memory
// of a new instance or its growth (a RangeError), or LLVM found no memory to allocate, said so, and
// aborted (a trap).
export function ranOutOfMemory(error, diagnostics) {
    return (
        error instanceof RangeError ||
        (error instanceof WebAssembly.RuntimeError && /out of memory|allocation failed/i.test(diagnostics))
    );
}

// Compiles `source` as `name`.cpp with `clang` (the package's module) and `flags`, and `pch`, the
// precompiled header ({ header, bytes }: its header's text and its own bytes) where given. Resolves to
// { wasm, diagnostics }: wasm the module's bytes, or null where the compile or the link failed;
// diagnostics all clang and lld said (warnings too), as it is; and outOfMemory, where it ran out.
// Any other failure rejects.
export async function compile(clang, flags, { name, source, columns = 80 }, pch = null) {
    const decoder = new TextDecoder();
    let diagnostics = "";
    // The runtime ends each write with null.
    const collect = (bytes) => {
        diagnostics += bytes === null ? decoder.decode() : decoder.decode(bytes, { stream: true });
    };
    const args = compilerArguments(flags, name, columns, pch !== null);
    const given = { [`${name}.cpp`]: source };
    if (pch !== null) {
        given[PCH.header] = pch.header;
        given[PCH.file] = pch.bytes;
    }
    try {
        const files = await clang.runClang(args, given, { stdout: collect, stderr: collect, decodeASCII: false });
        return { wasm: files[`${name}.wasm`], diagnostics };
    } catch (error) {
        // A failed compile or link ends with a status, which the runtime throws as its Exit.
        if (error instanceof clang.Exit) {
            return { wasm: null, diagnostics };
        }
        if (ranOutOfMemory(error, diagnostics)) {
            return { wasm: null, diagnostics, outOfMemory: OUT_OF_MEMORY };
        }
        throw error;
    }
}

// The compiler's large files are in the page gzip-compressed, as NAME.gz, whatever a server makes
// of them: this fetch gets that, and gives the bytes inflated, with the type that compiling a wasm
// module from its stream needs. A server that marks them gzip-encoded has the browser inflate them.
export function inflatingFetch(fetch) {
    return async (url, init) => {
        const compressed = `${url}.gz`;
        const response = await fetch(compressed, init);
        if (!response.ok) {
            throw new Error(`${compressed}: ${response.status} ${response.statusText}`);
        }
        const encoded = /gzip/.test(response.headers.get("Content-Encoding") ?? "");
        const body = encoded ? response.body : response.body.pipeThrough(new DecompressionStream("gzip"));
        const type = new URL(url).pathname.endsWith(".wasm") ? "application/wasm" : "application/octet-stream";
        return new Response(body, { headers: { "Content-Type": type } });
    };
}

// Loads the compiler from the folder `base` (the page's compiler/): its flags, its precompiled
// header, its bundle, then its files, fetched, inflated, and its code compiled, all before the
// first compile. `progress(done, total)` follows the compiler's inflated bytes. Resolves to
// { clang, flags, pch }: the package's module, the flags and the precompiled header, for compile().
export async function load(base, progress = () => {}) {
    const plain = globalThis.fetch;
    const fetched = async (response, name) => {
        const got = await response;
        if (!got.ok) {
            throw new Error(`${name}: ${got.status} ${got.statusText}`);
        }
        return got;
    };
    const [flags, header, bytes] = await Promise.all([
        fetched(plain(new URL("flags.json", base)), "flags.json").then((response) => response.json()),
        fetched(plain(new URL(PCH.header, base)), PCH.header).then((response) => response.text()),
        inflatingFetch(plain)(new URL(PCH.file, base))
            .then((response) => response.arrayBuffer())
            .then((buffer) => new Uint8Array(buffer)),
    ]);
    // The bundle keeps the global fetch as it is when the bundle is first evaluated, and fetches its
    // files with it: the inflating fetch is the global one for that moment alone.
    globalThis.fetch = inflatingFetch(plain);
    let clang;
    try {
        clang = await import(new URL("bundle.js", base).href);
    } finally {
        globalThis.fetch = plain;
    }
    await clang.runClang(
        null,
        {},
        { fetchProgress: ({ doneLength, totalLength }) => progress(doneLength, totalLength) },
    );
    return { clang, flags, pch: { header, bytes } };
}
