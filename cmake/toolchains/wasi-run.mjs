// Starts a WASI program (a .wasm module) under node's WASI, as an emulator starts another target's
// programs:
//   node --no-warnings wasi-run.mjs PROGRAM.wasm [ARGUMENT...]
// The program has this process's standard streams as they are: node's WASI reads and writes the
// descriptors themselves, so every byte passes as it is. It has its arguments after its own path,
// and the environment. This process ends with the program's exit status, or by the signal that
// would have ended it on Linux.
import { readFileSync, writeSync } from 'node:fs';
import { constants } from 'node:os';
import { WASI } from 'node:wasi';
// (The global process, not node:process, whose module reads every property of it, standard input
// among them, and so makes the descriptor non-blocking: the program's reads would fail at once.)

const [program, ...args] = process.argv.slice(2);

// The launcher's own errors, one line on standard error, with a shell's status for a command that
// is not there (127) or cannot run (126).
function fail(status, why) {
    writeSync(2, `wasi-run: ${why}\n`);
    process.exit(status);
}

if (program === undefined) {
    fail(2, 'usage: node --no-warnings wasi-run.mjs PROGRAM.wasm [ARGUMENT...]');
}
let module;
try {
    module = new WebAssembly.Module(readFileSync(program));
} catch (error) {
    fail(error instanceof WebAssembly.CompileError ? 126 : 127, `${program}: ${error.message}`);
}

const wasi = new WASI({ version: 'preview1', args: [program, ...args], env: process.env, returnOnExit: true });
// (wasiImport, which node's WASI has had from its start, rather than the newer getImportObject().)
const instance = new WebAssembly.Instance(module, { wasi_snapshot_preview1: wasi.wasiImport });

// Node starts with SIGPIPE ignored, whatever it inherited; a program from a shell has it at its
// default, and a write to a pipe that nobody reads any more ends it. Stopping to listen for it
// puts the default back. (SIGXFSZ stays ignored: a write past the file size limit fails, and the
// program says so.)
const none = () => {};
process.on('SIGPIPE', none).off('SIGPIPE', none);

// What ends a native program where the module traps: abort() (an unreachable instruction), an
// integer division by zero, a bad access or an exhausted stack.
function signalOf(error) {
    if (error instanceof WebAssembly.RuntimeError) {
        if (/unreachable/.test(error.message)) {
            return 'SIGABRT';
        }
        return /divide by zero|integer overflow/.test(error.message) ? 'SIGFPE' : 'SIGSEGV';
    }
    return error instanceof RangeError ? 'SIGSEGV' : undefined;
}

let status;
try {
    status = wasi.start(instance);
} catch (error) {
    const signal = signalOf(error);
    if (signal === undefined) {
        throw error;
    }
    process.kill(process.pid, signal);
    // Were the signal caught after all, the status says the same, as a shell gives it.
    status = 128 + constants.signals[signal];
}
process.exit(status);
