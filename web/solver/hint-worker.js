// The hints' Web Worker: started by solver.js at the first hint and kept,
// since the module in it keeps each level's table once made, so that the
// next hints of that level only look positions up. Requests are answered
// one after the other, each with the id it came with.
"use strict";

let ready = null;

function solvermodule() {
    if (!ready) {
        importScripts("solver-single.js", "hint-run.js");
        ready = self.createSolverSingle({ print: () => {}, printErr: () => {} });
    }
    return ready;
}

self.onmessage = async (event) => {
    const { id, request } = event.data;
    try {
        const module = await solvermodule();
        self.postMessage({ id, result: self.runhint(module, request) });
    } catch (error) {
        const text = String((error && error.message) || error);
        const reason = /memory|alloc|OOM/i.test(text) ? "the browser gave the table no more memory" : text;
        // A module that broke off is not used again.
        ready = null;
        self.postMessage({ id, result: { status: 2, reason } });
    }
};
