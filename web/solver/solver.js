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
