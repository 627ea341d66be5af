// One solve through a module of either build of the solver (the factories
// createSolverSingle and createSolverThreads): the bytes go into the
// module's memory, solvelevel runs tessolve's search and recording, and what
// came of it is read back. The worker runs it in the browser, the tests
// under node; both load this file as it stands.
(function (root) {
    "use strict";

    // Copies bytes into the module's memory; the caller frees the pointer.
    function put(module, bytes) {
        const p = module._malloc(Math.max(bytes.length, 1));
        module.HEAPU8.set(bytes, p);
        return p;
    }

    // request: {levelName, levelText, answerFile, threads, maxPositions,
    // maxMemory}, levelText and answerFile (or null) as Uint8Array. Returns
    // {status, message, positions, seconds} (seconds: the search's own time)
    // with, once solved (status 0), moves (the count), notation (each move
    // as the panel writes it), note (what the answer file could not take, or
    // "") and answerFile (a Uint8Array).
    function runsolve(module, request) {
        const name = put(module, new TextEncoder().encode(String(request.levelName || "level") + "\0"));
        const level = put(module, request.levelText);
        const answers = request.answerFile ? put(module, request.answerFile) : 0;
        let status;
        try {
            status = module._solvelevel(name, level, request.levelText.length, answers,
                                        request.answerFile ? request.answerFile.length : -1,
                                        request.threads || 1, request.maxPositions || 0, request.maxMemory || 0);
        } finally {
            module._free(name);
            module._free(level);
            if (answers) module._free(answers);
        }
        const result = {
            status,
            message: module.UTF8ToString(module._solvemessage()),
            positions: module._solvepositions(),
            seconds: module._solveseconds(),
        };
        if (status === 0) {
            result.notation = module.UTF8ToString(module._solvemoves()).split("\n").filter((line) => line !== "");
            result.moves = result.notation.length;
            result.note = module.UTF8ToString(module._solvenote());
            const at = module._solveanswers();
            // A copy of its own: the module's memory may be shared or go.
            result.answerFile = new Uint8Array(module.HEAPU8.subarray(at, at + module._solveanswerlength()));
        }
        return result;
    }

    if (typeof module !== "undefined" && module.exports) module.exports = { runsolve };
    else root.runsolve = runsolve;
})(typeof self !== "undefined" ? self : this);
