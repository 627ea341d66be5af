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

// The module of the build asked for. Where the threaded one cannot be made
// (a browser that gives no shared memory of that size), the search runs on
// one thread.
async function instantiate(threaded, threads) {
    const common = {
        onprogress: (positions, depth) => self.postMessage({ progress: { positions, depth } }),
        print: () => {},
        printErr: () => {},
    };
    if (threaded) {
        try {
            importScripts("solver-threads.js");
            const module = await self.createSolverThreads({
                ...common,
                // The workers of the threads beside this one, made before the run.
                poolsize: threads - 1,
                mainScriptUrlOrBlob: new URL("solver-threads.js", self.location.href).href,
            });
            return { module, threads };
        } catch (error) {
            // On to the build on one thread.
        }
    }
    importScripts("solver-single.js");
    return { module: await self.createSolverSingle(common), threads: 1 };
}

self.onmessage = async (event) => {
    const { threaded, request } = event.data;
    try {
        importScripts("solver-run.js");
        const { module, threads } = await instantiate(threaded, request.threads);
        const result = self.runsolve(module, { ...request, threads });
        result.threads = threads;
        self.postMessage({ result }, result.answerFile ? [result.answerFile.buffer] : []);
    } catch (error) {
        self.postMessage({ result: { status: 2, message: brokenoff(error), positions: 0 } });
    }
};
