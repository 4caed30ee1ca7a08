// After the first visit a service worker (sw.js) keeps the page and its programs, so that the
// page starts again without the network. Browsers give one only to a secure page (HTTPS, or
// localhost): elsewhere the page runs as it is, from the network each time.
export function keepOffline() {
    if ("serviceWorker" in navigator && window.isSecureContext) {
        navigator.serviceWorker
            .register("sw.js")
            .catch((e) => console.warn(`the page is not kept offline: ${e.message}`));
    }
}
