// A program's build fetched, by the page's head (early.js) or by a Worker (worker.js): the
// response of `url`, where it is a file's; an error that names the address otherwise.
export async function fetchProgram(url) {
    const response = await fetch(url);
    if (!response.ok) {
        throw new Error(`${url}: ${response.status} ${response.statusText}`);
    }
    return response;
}
