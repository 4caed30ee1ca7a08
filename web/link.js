// A program's address, and the edit it may carry: index.html#<program>&source=<base64url>, the
// source as UTF-8 in base64url without padding, which a share link gives and the page opens with.

// The bytes of `text` as UTF-8, in base64url without padding.
export function encodeSource(text) {
    const bytes = new TextEncoder().encode(text);
    let binary = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
        binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary).replaceAll("+", "-").replaceAll("/", "_").replace(/=+$/, "");
}

// The text that `encoded` holds, or null where it is not base64url of UTF-8.
export function decodeSource(encoded) {
    if (!/^[A-Za-z0-9_-]*$/.test(encoded) || encoded.length % 4 === 1) {
        return null;
    }
    try {
        const binary = atob(encoded.replaceAll("-", "+").replaceAll("_", "/"));
        return new TextDecoder("utf-8", { fatal: true }).decode(Uint8Array.from(binary, (c) => c.charCodeAt(0)));
    } catch {
        return null;
    }
}

// The program that `hash` names (the first of `programs` where it names none) and the source it
// carries: null where it carries none, or none that can be read.
export function parseHash(hash, programs) {
    const [name, ...rest] = hash.replace(/^#/, "").split("&");
    let program;
    try {
        program = decodeURIComponent(name);
    } catch {
        program = "";
    }
    const given = rest.find((part) => part.startsWith("source="));
    return {
        program: programs.includes(program) ? program : programs[0],
        source: given === undefined ? null : decodeSource(given.slice("source=".length)),
    };
}

// The address fragment that opens `program` with `source`.
export function shareHash(program, source) {
    return `#${encodeURIComponent(program)}&source=${encodeSource(source)}`;
}

// What the editor opens with: the link's source where there is one (never over a saved edit of
// another text unless `ask()` says yes), else the saved edit, else the shipped source (null:
// not known yet). `save` says whether the text becomes the saved edit.
export function opening({ linked, saved, ask }) {
    if (linked === null) {
        return { text: saved, save: false };
    }
    if (saved === null || saved === linked || ask()) {
        return { text: linked, save: true };
    }
    return { text: saved, save: false };
}
