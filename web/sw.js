// The page's service worker: it keeps one release of the page, all its files, in a cache named
// after the release and a hash of its files, which the page's build writes in here. A page is
// served from the cache of the worker that was there when it opened, and a new release's worker
// waits till no page of the old one is open, so that no page mixes two releases' files; once it
// takes over, it deletes the caches of the releases before it.
const release = "@RELEASE@";
// Of the programs' two forms, only the one the page runs (it names it in the worker's address):
// an engine with WebAssembly's promise integration never fetches the Asyncify form, nor one
// without it the other.
const asyncify = new URL(self.location.href).searchParams.get("form") === "asyncify";
const files = "@FILES@"
    .split(" ")
    .filter((file) => !file.startsWith("wasm/") || file.startsWith("wasm/asyncify/") === asyncify);
// Caches are the origin's: the name holds the page's address, which another page there keeps apart.
const cacheName = `prova ${self.registration.scope} ${release}`;
const ours = (name) => name.startsWith(`prova ${self.registration.scope} `);

self.addEventListener("install", (event) => {
    // From the server, not from the browser's HTTP cache, which may hold a file of another release.
    event.waitUntil(
        caches
            .open(cacheName)
            .then((cache) => cache.addAll(files.map((file) => new Request(file, { cache: "reload" })))),
    );
});

self.addEventListener("activate", (event) => {
    event.waitUntil(
        caches
            .keys()
            .then((names) => Promise.all(names.filter((n) => ours(n) && n !== cacheName).map((n) => caches.delete(n)))),
    );
});

self.addEventListener("fetch", (event) => {
    if (event.request.method !== "GET") {
        return;
    }
    // The folder's own address is its index.html, which is what is kept.
    const folder = new URL(event.request.url).pathname === new URL(self.registration.scope).pathname;
    event.respondWith(
        caches
            .open(cacheName)
            .then((cache) => cache.match(folder ? "index.html" : event.request, { ignoreSearch: true }))
            .then((kept) => kept ?? fetch(event.request)),
    );
});
