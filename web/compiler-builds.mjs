// The page's compiler (compiler.js with @yowasp/clang) against Debian's clang-19 build of the
// programs (the wasi toolchain's, which the web preset builds the page's programs with): each
// shipped source compiled here (with the page's precompiled header), then both builds run under node's WASI (wasi-run.mjs) with the
// same input, which must give the same bytes out and the same status. Edits too: one that warns
// still runs, one with an error gives clang's diagnostics and no module.
//   node web/compiler-builds.mjs, after `cmake --workflow --preset web`;
//   PROVA_PAGE (build/web), PROVA_MODULES (build/web-build/web/npm/node_modules) and PROVA_WASI
//   (build/web-build; build/wasi, of the wasi preset, holds the same) name other folders.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, openSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, test } from "node:test";
import { fileURLToPath, pathToFileURL } from "node:url";
import { gunzipSync } from "node:zlib";
import { OUT_OF_MEMORY, PCH, compile } from "./compiler.js";

const top = fileURLToPath(new URL("..", import.meta.url));
const page = process.env.PROVA_PAGE ?? join(top, "build/web");
const modules = process.env.PROVA_MODULES ?? join(top, "build/web-build/web/npm/node_modules");
const debian = process.env.PROVA_WASI ?? join(top, "build/web-build");
const runner = join(top, "cmake/toolchains/wasi-run.mjs");

const flags = JSON.parse(readFileSync(join(page, "compiler/flags.json"), "utf8"));
// The precompiled header as the page has it, which every compile here reads, as in the page.
const pch = {
    header: readFileSync(join(page, "compiler", PCH.header), "utf8"),
    bytes: gunzipSync(readFileSync(join(page, "compiler", `${PCH.file}.gz`))),
};
const clang = await import(pathToFileURL(join(modules, "@yowasp/clang/gen/bundle.js")).href);
const scratch = mkdtempSync(join(tmpdir(), "prova-compiler-"));
after(() => rmSync(scratch, { recursive: true, force: true }));

// The text without its colours (ANSI escapes, which the rule against control characters would refuse).
// eslint-disable-next-line no-control-regex
const plain = (text) => text.replaceAll(/\x1b\[[0-9;]*m/g, "");
const sourceOf = (name) => readFileSync(join(top, "_prova", `${name}.cpp`), "utf8");

// Runs the module at `path` with `input`; `full` makes standard output a full device, whose
// every write fails.
function run(path, input, full = false) {
    const stdout = full ? openSync("/dev/full", "w") : "pipe";
    const ran = spawnSync(process.execPath, ["--no-warnings", runner, path], {
        input,
        stdio: ["pipe", stdout, "pipe"],
        timeout: 20000,
    });
    assert.equal(ran.error, undefined, `${path}: ${ran.error}`);
    return {
        stdout: ran.stdout?.toString("latin1") ?? null,
        stderr: ran.stderr.toString("latin1"),
        status: ran.status,
    };
}

async function built(name, source) {
    const result = await compile(clang, flags, { name, source, columns: 80 }, pch);
    let path = null;
    if (result.wasm !== null) {
        path = join(scratch, `${name}-${Math.random().toString(36).slice(2)}.wasm`);
        writeFileSync(path, result.wasm);
    }
    return { ...result, path };
}

// Each program's inputs: the usual, the edges, bad input and none at all.
const inputs = {
    hello_words: [[""], ["", "full"]],
    swap_numbers: [[""]],
    sum_two_integers: [["3\n4\n"], ["2147483647\n1\n"], ["3 -5\n"], ["4.5\n"], ["x\n"], ["99999999999\n"], [""]],
    quotient_remainder: [["7\n2\n"], ["-7\n2\n"], ["1\n0\n"], ["-2147483648\n-1\n"], ["7\n"], [""]],
    ascii_value: [["A\n"], ["é\n"], ["\x7f\n"], ["\n"], [""]],
};

test("flags.json is what the programs are built with, warnings not made errors", () => {
    const commands = JSON.parse(readFileSync(join(debian, "compile_commands.json"), "utf8"));
    for (const { command, file } of commands) {
        for (const flag of flags.compile) {
            assert.ok(command.split(" ").includes(flag), `${file} is not compiled with ${flag}: ${command}`);
        }
    }
    assert.ok(flags.compile.includes("-Wconversion"), "flags.json has no warnings");
    assert.ok(!flags.compile.includes("-Werror"), "flags.json makes warnings errors");
});

for (const [name, cases] of Object.entries(inputs)) {
    test(`${name}: built in the page, it does as Debian's clang-19 build does`, async () => {
        const { path, diagnostics } = await built(name, sourceOf(name));
        assert.ok(path !== null, `${name} did not compile:\n${plain(diagnostics)}`);
        assert.equal(plain(diagnostics), "", `${name} compiles with diagnostics`);
        for (const [input, full] of cases) {
            const expected = run(join(debian, `${name}.wasm`), input, full === "full");
            assert.deepEqual(
                run(path, input, full === "full"),
                expected,
                `${name} with input ${JSON.stringify(input)}`,
            );
        }
    });
}

test("an edit that warns still runs, the warning shown", async () => {
    const source = sourceOf("hello_words").replace('"Hello"', '"Howdy"');
    assert.notEqual(source, sourceOf("hello_words"));
    const warns = source.replace("int main()\n{", "int main()\n{\n    unsigned int count = -1;\n    (void)count;");
    assert.notEqual(warns, source);
    const { path, diagnostics } = await built("hello_words", warns);
    assert.match(plain(diagnostics), /hello_words\.cpp:\d+:\d+: warning: [^[]*\[-Wsign-conversion\]/);
    assert.ok(path !== null, "a warning stopped the compile");
    assert.equal(run(path, "").stdout, "Howdy C++ World from Tolbrane and the Brenlox! \n");
});

test("an edit with an error gives clang's diagnostics in colour, fitted to the columns, and no module", async () => {
    const broken = sourceOf("hello_words").replace("std::cout << std::endl;", "std::cout << std::endl");
    assert.notEqual(broken, sourceOf("hello_words"));
    const line = broken.split("\n").findIndex((text) => text.endsWith("std::cout << std::endl")) + 1;
    const { wasm, diagnostics } = await compile(
        clang,
        flags,
        { name: "hello_words", source: broken, columns: 40 },
        pch,
    );
    assert.equal(wasm, null);
    assert.notEqual(plain(diagnostics), diagnostics, "no colours");
    assert.match(plain(diagnostics), new RegExp(`^hello_words\\.cpp:${line}:\\d+: error: expected\\s+';'`, "m"));
    // The message is cut to the columns (the source line quoted may be longer).
    const message = plain(diagnostics).split("\n")[0];
    assert.ok(message.length <= 40, `the first line is ${message.length} columns: ${message}`);
});

test("memory running out is said in words", async () => {
    const refused = {
        Exit: clang.Exit,
        runClang: async () => {
            throw new RangeError("WebAssembly.Instance(): Out of memory: Cannot allocate Wasm memory for new instance");
        },
    };
    const result = await compile(refused, flags, { name: "hello_words", source: "" });
    assert.deepEqual(result, { wasm: null, diagnostics: "", outOfMemory: OUT_OF_MEMORY });
});
