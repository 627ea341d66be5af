// The solver for the page: tessolve's search and recording in a Web Worker of
// its own, so that the page stays responsive while it runs.
//
//   import { solve } from "./solver.js";
//   const {moves, positions, answerFile} = await solve({levelName, levelText,
//       answerFile, threads, maxPositions, onProgress});
//
// levelText is the level file's bytes and answerFile the answer file's (or
// null for none), both Uint8Array. It resolves with the number of moves of a
// shortest solution, the positions the search saw (as tessolve counts them)
// and the new answer file, byte for byte the one `tessolve NAME` writes from
// the same files; also notation (each move as the panel writes it) and note
// (what the answer file could not take of the solution, or "") and threads
// (how many the search ran on) and seconds (the search's own time, as
// tessolve's "Time:" line counts it). It rejects
// with an Error whose message is tessolve's: no solution, a limit reached, a
// damaged answer file, a level with nothing to solve.
//
// threads (default: one for each core) are used only where the page is
// cross-origin isolated, and at most as many as the browser has cores; else
// the search runs on one. maxPositions bounds the search (default: none, as
// tessolve: it goes on as far as the memory the browser gives holds).
// onProgress({positions, depth}) is called a few times a second. Every call
// starts a worker and ends it afterwards, which gives its memory back.

const workerurl = new URL("solver-worker.js", import.meta.url);

// The threads a solve may have here.
export function solverthreads(asked) {
    const isolated = globalThis.crossOriginIsolated === true && typeof SharedArrayBuffer !== "undefined";
    const cores = Math.max(1, Math.floor(globalThis.navigator?.hardwareConcurrency || 1));
    if (!isolated) return 1;
    const wanted = asked === undefined || asked === null ? cores : Math.floor(Number(asked));
    return Math.max(1, Math.min(Number.isFinite(wanted) ? wanted : 1, cores, 256));
}

export async function solve({ levelName, levelText, answerFile = null, threads, maxPositions = 0, onProgress } = {}) {
    if (!(levelText instanceof Uint8Array)) throw new TypeError("levelText must be a Uint8Array");
    if (answerFile !== null && answerFile !== undefined && !(answerFile instanceof Uint8Array))
        throw new TypeError("answerFile must be a Uint8Array or null");
    const count = solverthreads(threads);
    const request = {
        levelName: String(levelName || "level"),
        levelText,
        answerFile: answerFile || null,
        threads: count,
        maxPositions: Math.max(0, Math.floor(Number(maxPositions) || 0)),
    };
    const worker = new Worker(workerurl);
    try {
        const result = await new Promise((resolve, reject) => {
            worker.onmessage = (event) => {
                if (event.data.progress) {
                    if (onProgress) onProgress(event.data.progress);
                    return;
                }
                resolve(event.data.result);
            };
            worker.onerror = (event) => {
                event.preventDefault();
                reject(new Error(event.message || "The solver could not be started."));
            };
            worker.postMessage({ threaded: count > 1, request });
        });
        if (result.status !== 0) {
            const error = new Error(result.message);
            error.positions = result.positions;
            error.status = result.status;
            throw error;
        }
        return {
            moves: result.moves,
            positions: result.positions,
            answerFile: result.answerFile,
            notation: result.notation,
            note: result.note,
            threads: result.threads,
            seconds: result.seconds,
        };
    } finally {
        worker.terminate();
    }
}

// The hints: tessolve --hint in a worker of their own, kept from one hint to
// the next (it holds each level's table once made).
//
//   import { hint } from "./solver.js";
//   const {towin, best, moves} = await hint({levelName, levelText, answerFile, position});
//
// The hint for stored position `position` of the answer file (null for
// none; position 0 is the start): the moves from it to the nearest win,
// the move to play, and each move from it with its moves to a win after
// it, every move as the panel writes it ("(B3)-(D3)"), towin null where
// there is no win. The first hint of a level makes its table, every
// position the start reaches; a level with more positions than that takes
// (hinttablepositions) rejects with an Error whose tooLarge holds that
// bound, and any other level without a hint with an Error saying why.
const hintworkerurl = new URL("hint-worker.js", import.meta.url);
let hintworker = null;
let hintcount = 0;
const hintwaiting = new Map();

function hintsworker() {
    if (hintworker) return hintworker;
    hintworker = new Worker(hintworkerurl);
    hintworker.onmessage = (event) => {
        const { id, result } = event.data;
        const waiting = hintwaiting.get(id);
        if (!waiting) return;
        hintwaiting.delete(id);
        waiting.resolve(result);
    };
    hintworker.onerror = (event) => {
        event.preventDefault();
        // The worker is gone: every hint waiting fails, the next starts another.
        const error = new Error(event.message || "The hints could not be started.");
        for (const waiting of hintwaiting.values()) waiting.reject(error);
        hintwaiting.clear();
        hintworker.terminate();
        hintworker = null;
    };
    return hintworker;
}

export async function hint({ levelName, levelText, answerFile = null, position = 0 } = {}) {
    if (!(levelText instanceof Uint8Array)) throw new TypeError("levelText must be a Uint8Array");
    if (answerFile !== null && answerFile !== undefined && !(answerFile instanceof Uint8Array))
        throw new TypeError("answerFile must be a Uint8Array or null");
    const request = {
        levelName: String(levelName || "level"),
        levelText,
        answerFile: answerFile || null,
        position: Math.max(0, Math.floor(Number(position) || 0)),
    };
    const worker = hintsworker();
    const id = ++hintcount;
    const result = await new Promise((resolve, reject) => {
        hintwaiting.set(id, { resolve, reject });
        worker.postMessage({ id, request });
    });
    if (result.status === 3) {
        const bound = Number(result.reason);
        const error = new Error(`The level has more than ${bound.toLocaleString("en")} positions, ` +
                                "more than the page makes a table of for hints.");
        error.tooLarge = bound;
        throw error;
    }
    if (result.status > 1) throw new Error(result.reason);
    return result.hint;
}
