// The solver's Web Worker: started by solver.js for one solve and ended
// after it, so that all the memory of the search is given back. It loads
// the build it is told (on one thread, or on a pool of threads where the
// page is cross-origin isolated), runs the solve and posts progress while
// it goes, then the result.
"use strict";

// What a run that the module itself broke off says, in place of tessolve's
// lines: the browser refused memory, or the module could not go on.
function brokenoff(error) {
    const text = String((error && error.message) || error);
    if (/memory|alloc|OOM/i.test(text)) return "The browser gave the solver no more memory.";
    return "The solver stopped: " + text;
}

self.onmessage = async (event) => {
    const { threaded, request } = event.data;
    const script = threaded ? "solver-threads.js" : "solver-single.js";
    try {
        importScripts("solver-run.js", script);
        const factory = threaded ? self.createSolverThreads : self.createSolverSingle;
        const module = await factory({
            // The workers of the threads beside this one, made before the run.
            poolsize: threaded ? request.threads - 1 : 0,
            mainScriptUrlOrBlob: new URL(script, self.location.href).href,
            onprogress: (positions, depth) => self.postMessage({ progress: { positions, depth } }),
            print: () => {},
            printErr: () => {},
        });
        const result = self.runsolve(module, request);
        self.postMessage({ result }, result.answerFile ? [result.answerFile.buffer] : []);
    } catch (error) {
        self.postMessage({ result: { status: 2, message: brokenoff(error), positions: 0 } });
    }
};
