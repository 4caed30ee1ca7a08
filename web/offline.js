// After the first visit a service worker (sw.js) keeps the page and its programs, so that the
// page starts again without the network. Browsers give one only to a secure page (HTTPS, or
// localhost): elsewhere the page runs as it is, from the network each time.
// `form` is the programs' form the page runs ("jspi" or "asyncify"), the one the worker keeps.
// Its install fetches every file of the page: the page calls this once its first program has
// started (and may call it again: it registers once).
let registered = false;
export function keepOffline(form) {
    if (!registered && "serviceWorker" in navigator && window.isSecureContext) {
        registered = true;
        navigator.serviceWorker
            .register(`sw.js?form=${form}`)
            .catch((e) => console.warn(`the page is not kept offline: ${e.message}`));
    }
}
