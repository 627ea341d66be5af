// The site kept for use without a network: the service worker (sw.js)
// keeps every file of one version of the site, and serves the page from
// them. A new version that the browser found waits until no tab of the
// site is open on the old one, since a tab keeps the files it started
// with; the page takes it at its start when it is the only tab, before it
// opens anything, by loading itself again.

// The worker's answer to a page that asks for the version that waits.
const takingover = "taking over";

function wait(ms) {
    return new Promise((resolve) => setTimeout(resolve, ms));
}

// A worker that does not answer within this many milliseconds (one that
// could not be started) is taken to have said nothing.
const patience = 10000;

function answer(worker, message) {
    return new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = (event) => resolve(event.data);
        worker.postMessage(message, [channel.port2]);
        wait(patience).then(() => resolve(null));
    });
}

// Registers the worker. Resolves with true when the page is loading itself
// again for a newer version (the caller then starts nothing), else false.
export async function keepoffline() {
    if (!("serviceWorker" in navigator) || !window.isSecureContext) return false;
    let registration;
    try {
        registration = await navigator.serviceWorker.register("sw.js");
    } catch {
        // A site that the browser will not keep still works while online.
        return false;
    }
    const waiting = registration.waiting;
    if (!waiting || !navigator.serviceWorker.controller) return false;
    const changed = new Promise((resolve) => navigator.serviceWorker.addEventListener("controllerchange", resolve, { once: true }));
    // The page this one replaces (a reload) may still count as a tab for a
    // moment: the worker is asked once more.
    let said = await answer(waiting, { takeover: true });
    if (said !== takingover) {
        await wait(300);
        said = await answer(waiting, { takeover: true });
    }
    if (said !== takingover) return false;
    await Promise.race([changed, wait(patience)]);
    location.reload();
    return true;
}
