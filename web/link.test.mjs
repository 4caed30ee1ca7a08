import assert from "node:assert/strict";
import { test } from "node:test";
import { decodeSource, encodeSource, opening, parseHash, shareHash } from "./link.js";

const programs = ["hello_words", "sum_two_integers"];

test("a source goes through its link and back, byte for byte", () => {
    for (const text of ["", "a", "ab", "abc", 'std::cout << "é ✓ 😀\\n";\n', "\x00\xff", "x".repeat(70000)]) {
        const encoded = encodeSource(text);
        assert.match(encoded, /^[A-Za-z0-9_-]*$/, "base64url, no padding");
        assert.equal(decodeSource(encoded), text);
    }
    // Characters that base64 writes as + and /, which base64url writes as - and _.
    assert.equal(encodeSource("\xfb\xff"), "w7vDvw");
    assert.equal(encodeSource("?>?"), "Pz4_");
});

test("an address names its program and the source it carries", () => {
    const cases = [
        ["", { program: "hello_words", source: null }],
        ["#sum_two_integers", { program: "sum_two_integers", source: null }],
        ["#nothing", { program: "hello_words", source: null }],
        ["#%E0", { program: "hello_words", source: null }],
        [shareHash("sum_two_integers", "int main() {}\n"), { program: "sum_two_integers", source: "int main() {}\n" }],
        ["#sum_two_integers&source=", { program: "sum_two_integers", source: "" }],
        ["#sum_two_integers&x=1&source=aGk", { program: "sum_two_integers", source: "hi" }],
        // Not base64url, or not UTF-8: nothing to open.
        ["#sum_two_integers&source=a+b", { program: "sum_two_integers", source: null }],
        ["#sum_two_integers&source=A", { program: "sum_two_integers", source: null }],
        ["#sum_two_integers&source=_w", { program: "sum_two_integers", source: null }],
    ];
    for (const [hash, expected] of cases) {
        assert.deepEqual(parseHash(hash, programs), expected, hash);
    }
});

test("a link's source replaces a saved edit only when the learner says so", () => {
    const never = () => assert.fail("asked with nothing to lose");
    const cases = [
        [
            { linked: null, saved: null, ask: never },
            { text: null, save: false },
        ],
        [
            { linked: null, saved: "mine", ask: never },
            { text: "mine", save: false },
        ],
        [
            { linked: "theirs", saved: null, ask: never },
            { text: "theirs", save: true },
        ],
        [
            { linked: "same", saved: "same", ask: never },
            { text: "same", save: true },
        ],
        [
            { linked: "theirs", saved: "mine", ask: () => true },
            { text: "theirs", save: true },
        ],
        [
            { linked: "theirs", saved: "mine", ask: () => false },
            { text: "mine", save: false },
        ],
    ];
    for (const [given, expected] of cases) {
        assert.deepEqual(opening(given), expected, JSON.stringify(given));
    }
});
