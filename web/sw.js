// The page's service worker: it keeps one release of the page, all its files, in a cache named
// after the release and a hash of its files, which the page's build writes in here. A page is
// served from the cache of the worker that was there when it opened, and a new release's worker
// waits till no page of the old one is open, so that no page mixes two releases' files; once it
// takes over, it deletes the caches of the releases before it. The compiler (compiler/, 38 MB) is
// not in the list it fetches at install: it keeps each of its files once a page it serves has
// fetched it, on an edit (a first visit's page has no worker yet), so that a visitor who never
// edits never downloads it, and one who did can compile without the network.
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

// A page that was open before this worker was there (a first visit's) fetches the compiler past
// it: once that page has loaded it, it asks for it to be kept, and it comes from the browser's
// HTTP cache, where that fetch left it.
const compilerFiles = "@COMPILER_FILES@".split(" ");
self.addEventListener("message", (event) => {
    if (event.data?.keep === "compiler") {
        event.waitUntil(
            caches
                .open(cacheName)
                .then((cache) =>
                    Promise.all(
                        compilerFiles.map(async (file) =>
                            (await cache.match(file)) ? null : cache.add(new Request(file, { cache: "force-cache" })),
                        ),
                    ),
                ),
        );
    }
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
    const compiler = new URL(event.request.url).pathname.startsWith(
        new URL("compiler/", self.registration.scope).pathname,
    );
    event.respondWith(
        caches.open(cacheName).then(async (cache) => {
            const kept = await cache.match(folder ? "index.html" : event.request, { ignoreSearch: true });
            if (kept || !compiler) {
                return kept ?? fetch(event.request);
            }
            const fetched = await fetch(event.request, { cache: "reload" });
            if (fetched.ok) {
                event.waitUntil(cache.put(event.request, fetched.clone()));
            }
            return fetched;
        }),
    );
});
