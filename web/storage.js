// Each program's edit is kept in the browser's storage, so that it survives a reload. Storage may
// be refused (a private window, a file): the edit then lasts as long as the page.
function storageKey(program) {
    return `prova:edit:${program}`;
}

// The edit kept for `program`, or null where none is.
export function savedEdit(program) {
    try {
        return localStorage.getItem(storageKey(program));
    } catch {
        return null;
    }
}

// Keeps `text` as the edit of `program` (null: forgets it).
export function saveEdit(program, text) {
    try {
        if (text === null) {
            localStorage.removeItem(storageKey(program));
        } else {
            localStorage.setItem(storageKey(program), text);
        }
    } catch {
        // kept in the page alone
    }
}
