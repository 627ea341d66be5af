// One hint through a module of the solver (createSolverSingle's): the bytes
// go into the module's memory, hintlevel makes the level's table the first
// time (and keeps it in the module) and looks the position up, and the hint
// comes back as tessolve --hint --json --position N gives it, in the page's
// shape. The hint worker runs it in the browser, the tests under node.
(function (root) {
    "use strict";

    function put(module, bytes) {
        const p = module._malloc(Math.max(bytes.length, 1));
        module.HEAPU8.set(bytes, p);
        return p;
    }

    // The move to play: the first of those that come nearest a win, or null
    // where none reaches one.
    function bestmove(moves) {
        let best = null;
        for (const m of moves) if (m.towin !== null && (best === null || m.towin < best.towin)) best = m;
        return best ? best.move : null;
    }

    // request: {levelName, levelText, answerFile, position}, levelText and
    // answerFile (or null) as Uint8Array. Returns {status, hint} (status 0
    // a way to a win, 1 none; hint {towin, best, moves: [{move, towin}]},
    // towin null for no win) or {status, reason}: 2 no hint, with why, 3 a
    // level larger than a hint makes a table of, reason its bound.
    function runhint(module, request) {
        const name = put(module, new TextEncoder().encode(String(request.levelName || "level") + "\0"));
        const level = put(module, request.levelText);
        const answers = request.answerFile ? put(module, request.answerFile) : 0;
        let status;
        try {
            status = module._hintlevel(name, level, request.levelText.length, answers,
                                       request.answerFile ? request.answerFile.length : -1, request.position | 0);
        } finally {
            module._free(name);
            module._free(level);
            if (answers) module._free(answers);
        }
        if (status > 1) return { status, reason: module.UTF8ToString(module._hintreason()) };
        const native = JSON.parse(module.UTF8ToString(module._hintjsontext()));
        const moves = native.after.map((m) => ({ move: m.move, towin: m.moves }));
        return { status, hint: { towin: native.moves, best: bestmove(moves), moves } };
    }

    if (typeof module !== "undefined" && module.exports) module.exports = { runhint, bestmove };
    else root.runhint = runhint;
})(typeof self !== "undefined" ? self : this);
