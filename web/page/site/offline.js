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

function answer(worker, message) {
    return new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = (event) => resolve(event.data);
        worker.postMessage(message, [channel.port2]);
        wait(3000).then(() => resolve(null));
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
    if ((await answer(waiting, { takeover: true })) !== takingover) return false;
    await Promise.race([changed, wait(3000)]);
    location.reload();
    return true;
}

// The version of the site that serves the page, or null when none does.
export async function servedversion() {
    const controller = navigator.serviceWorker && navigator.serviceWorker.controller;
    if (!controller) return null;
    return answer(controller, { version: true });
}
