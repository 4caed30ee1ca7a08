// The line discipline alone, without a browser: the keys typed, what the screen shows, the lines
// the program's reads take and the signals sent.
//   node --test web/tty.test.mjs (npm test, in web/)
import assert from "node:assert/strict";
import { test } from "node:test";
import { LineDiscipline } from "./tty.js";

const encoder = new TextEncoder();
const decoder = new TextDecoder();
const BS = "\b \b"; // a character erased: back, a blank over it, back

// A terminal whose screen and signals are kept; `prompt` is the program's output first.
function terminal(prompt = "") {
    const shown = [];
    const signals = [];
    const tty = new LineDiscipline(
        (bytes) => shown.push(...bytes),
        (number) => signals.push(number),
    );
    tty.output(encoder.encode(prompt));
    shown.length = 0;
    return { tty, signals, screen: () => decoder.decode(Uint8Array.from(shown)) };
}

// What one read of standard input gets, as the page's reads take it: up to `size` bytes.
async function read(tty, size = 4096) {
    await tty.readable();
    return decoder.decode(tty.take(size));
}

// Whether a read would wait now, with nothing handed over to take.
async function waits(tty) {
    const ready = tty.readable().then(
        () => false,
        () => false,
    );
    return Promise.race([ready, new Promise((done) => setImmediate(() => done(true)))]);
}

// Each case: the prompt shown, the keys typed (each string one chunk of input, as xterm.js gives
// a key or a paste), the bytes shown for them, the reads that follow, and the signals sent.
const cases = [
    {
        name: "Backspace erases a UTF-8 character of two, three and four bytes whole",
        typed: ["aé€😀", "\x7f", "\x7f", "\x7f", "\r"],
        shown: `aé€😀${BS}${BS}${BS}\r\n`,
        reads: ["a\n"],
    },
    {
        name: "Backspace erases a tab back to where it started, after the prompt",
        prompt: "> ",
        typed: ["ab\t\x7f\r"],
        shown: `ab\t${"\b".repeat(4)}\r\n`,
        reads: ["ab\n"],
    },
    {
        name: "a control character shows as ^X, and Backspace erases both its columns",
        typed: ["a\x01\x7f\r"],
        shown: `a^A${BS}${BS}\r\n`,
        reads: ["a\n"],
    },
    {
        name: "Ctrl-U erases the whole line, each character as it took",
        typed: ["a\x01é\x15", "x\r"],
        shown: `a^Aé${BS}${BS}${BS}${BS}x\r\n`,
        reads: ["x\n"],
    },
    {
        name: "Ctrl-W erases the blanks before the cursor, then the word",
        typed: ["one two  \x17\r"],
        shown: `one two  ${BS.repeat(5)}\r\n`,
        reads: ["one \n"],
    },
    {
        name: "Ctrl-D at a line's start is the end of input, and shows nothing",
        typed: ["\x04"],
        shown: "",
        reads: [""],
    },
    {
        name: "Ctrl-D after text hands the text over without a line end",
        typed: ["17\x04"],
        shown: "17",
        reads: ["17"],
    },
    {
        name: "Ctrl-C signals, and drops the line typed and those not read",
        typed: ["one\r", "tw\x03", "x\r"],
        shown: "one\r\ntw^Cx\r\n",
        reads: ["x\n"],
        signals: [2],
    },
    {
        name: "Ctrl-backslash signals SIGQUIT",
        typed: ["\x1c"],
        shown: "^\\",
        reads: [],
        signals: [3],
    },
    {
        name: "keys typed before the program reads are echoed at once and kept, a line a read",
        typed: ["17\r5\r"],
        shown: "17\r\n5\r\n",
        reads: ["17\n", "5\n"],
    },
    {
        name: "the longest line is 4095 bytes, then only its end is taken",
        typed: ["x".repeat(5000), "\r"],
        shown: `${"x".repeat(4095)}\r\n`,
        reads: [`${"x".repeat(4095)}\n`],
    },
];

for (const c of cases) {
    test(c.name, async () => {
        const { tty, signals, screen } = terminal(c.prompt);
        for (const chunk of c.typed) {
            tty.input(encoder.encode(chunk));
        }
        assert.equal(screen(), c.shown);
        for (const line of c.reads) {
            assert.equal(await read(tty), line);
        }
        assert.equal(await waits(tty), true, "a read after those waits for another line");
        assert.deepEqual(signals, c.signals ?? []);
    });
}

test("the program's line ends reach the screen as CR LF, a carriage return as it is", () => {
    const { tty, screen } = terminal();
    tty.output(encoder.encode("a\nb\rc\n"));
    assert.equal(screen(), "a\r\nb\rc\r\n");
});

test("a read takes one line at most, in as many parts as its buffers ask", async () => {
    const { tty } = terminal();
    tty.input(encoder.encode("abc\rd\r"));
    assert.equal(await read(tty, 2), "ab");
    assert.equal(decoder.decode(tty.take(2)), "c\n");
    assert.equal(decoder.decode(tty.take(2)), "", "the rest of the read gets nothing once the line end was taken");
    assert.equal(await read(tty), "d\n");
});

test("a read waiting for a line is woken by Enter, and stopped with the reason given", async () => {
    const { tty } = terminal();
    const reading = read(tty);
    tty.input(encoder.encode("7\r"));
    assert.equal(await reading, "7\n");
    const stopped = tty.readable();
    tty.stop(new Error("ended"));
    await assert.rejects(stopped, /ended/);
    await assert.rejects(tty.readable(), /ended/, "a read after the stop is refused too");
});
