// The solver's module under node, both builds, through the same driver the
// page's worker uses: the shortest solutions of bundled levels, the answer
// file it gives back, and tessolve's messages where there is nothing to
// write.
//
//   node --no-experimental-fetch solve_test.js SITE LEVELS
"use strict";

const { describe, it, before } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");

const [site, levels] = process.argv.slice(2).map((p) => path.resolve(p));
const { runsolve } = require(path.join(site, "solver-run.js"));

// Rows joined by "|", each ended by CR LF as in a level file, then "!" and
// the slider lines with their own "!".
function leveltext(rows, sliders = "") {
    const lines = (text) => text.split("|").join("\r\n") + "\r\n!\r\n";
    return new TextEncoder().encode(lines(rows) + (sliders ? lines(sliders) : ""));
}

const bundled = (name) => new Uint8Array(fs.readFileSync(path.join(levels, name + ".TXT")));

// The builds and the threads each runs the search on.
const builds = [
    { name: "single", threads: 1 },
    { name: "threads", threads: 3 },
];

const modules = {};
before(async () => {
    for (const build of builds) {
        const factory = require(path.join(site, "solver-" + build.name + ".js"));
        modules[build.name] = await factory({ poolsize: build.threads - 1, print() {}, printErr() {} });
        // The pool's workers would keep node running after the tests.
        for (const worker of modules[build.name].PThread?.unusedWorkers ?? []) worker.unref();
    }
});

function solvewith(build, request) {
    return runsolve(modules[build.name], { levelName: "lvl", threads: build.threads, answerFile: null, ...request });
}

// Shortest solutions as tessolve finds them, each move in the panel's
// notation, and the positions it counts.
const levelcases = [
    { level: "01first", notation: ["(B2)-(G3)"], positions: 10 },
    { level: "03makeway", notation: ["(D2)-(C3)", "(B2)-(H2)"], positions: 63 },
    { level: "05gates", notation: ["(B2)-(D3)", "(D3)-(H2)", "(H2)-(J2)"], positions: 336 },
    {
        level: "15jam",
        notation: ["(E3)-(F3)", "(E4)-(E2)", "(G5)-(G4)", "(E6)-(E4)", "(C6)-(F6)", "(D3)-(D4)", "(E4)-(E6)",
                   "(E2)-(E4)", "(F2)-(D2)", "(F3)-(D3)", "(F4)-(F2)", "(G4)-(G2)", "(F6)-(H4)"],
        positions: 1028,
    },
    { level: "18box", moves: 31, positions: 53879 },
];

for (const build of builds) {
    describe(`bundled levels on the ${build.name} build`, () => {
        for (const c of levelcases) {
            it(`solves ${c.level} as tessolve does`, () => {
                const r = solvewith(build, { levelName: c.level, levelText: bundled(c.level) });
                assert.equal(r.status, 0, r.message);
                const moves = c.moves ?? c.notation.length;
                assert.equal(r.message, `Solution: ${moves} ${moves === 1 ? "move" : "moves"}`);
                assert.equal(r.moves, moves);
                if (c.notation) assert.deepEqual(r.notation, c.notation);
                assert.equal(r.positions, c.positions);
                assert.equal(r.note, "");
                // The solution as the explorer records it: every move a new
                // position, so the image holds one record more than moves.
                assert.ok(r.answerFile.length > 8192);
                // Solved again from its own answer file, the level gives the
                // same file: every position of the solution is known.
                const again = solvewith(build, { levelName: c.level, levelText: bundled(c.level), answerFile: r.answerFile });
                assert.equal(again.status, 0, again.message);
                assert.deepEqual(again.notation, r.notation);
                assert.deepEqual(again.answerFile, r.answerFile);
            });
        }
    });
}

describe("the answer file", () => {
    const [single, threaded] = builds;

    it("is the same from a level whose lines end in LF alone", () => {
        const crlf = bundled("05gates");
        const lf = crlf.filter((byte) => byte !== 13);
        const a = solvewith(single, { levelText: crlf });
        const b = solvewith(single, { levelText: lf });
        assert.equal(b.status, 0, b.message);
        assert.deepEqual(b.answerFile, a.answerFile);
    });

    it("is the same for one thread and for several", () => {
        const a = solvewith(single, { levelText: bundled("14sliders") });
        const b = solvewith(threaded, { levelText: bundled("14sliders") });
        assert.equal(a.status, 0, a.message);
        assert.equal(b.positions, a.positions);
        assert.deepEqual(b.answerFile, a.answerFile);
    });
});

// What the run says where it writes nothing; the counts of a memory limit
// follow the platform's own sizes, so those lines are matched as patterns.
const refusalcases = [
    { what: "a level wider than 50 columns", level: leveltext("#".repeat(51)), status: 2,
      message: "lvl.TXT: the board is 51x1, larger than 50x50" },
    { what: "an empty file", level: new Uint8Array(0), status: 2,
      message: "lvl.TXT: an empty board: no row of its grid ends with a line end" },
    { what: "a grid without line ends", level: new TextEncoder().encode("#####!"), status: 2,
      message: "lvl.TXT: an empty board: no row of its grid ends with a line end" },
    { what: "a level without the player piece", level: leveltext("#####|#A .#|#####"), status: 2,
      message: 'lvl.TXT: no "@" piece: there is nothing to solve' },
    { what: "a player piece that is a slider", level: leveltext("#####|#@ .#|#####", "2,2"), status: 2,
      message: 'lvl.TXT: no "@" piece that can win' },
    { what: "a name given with its extension", name: "Mine.txt", level: leveltext("#####|#A .#|#####"), status: 2,
      message: 'Mine.txt: no "@" piece: there is nothing to solve' },
    { what: "a level without a way to the goal", level: leveltext("#####|#@  #|#####"), status: 1,
      message: "No solution: 3 positions explored." },
    { what: "a few bytes for an answer file", level: leveltext("#####|#@ .#|#####"), answers: [1, 2, 3], status: 2,
      message: "lvl.AWR: damaged answer file" },
    { what: "an empty answer file", level: leveltext("#####|#@ .#|#####"), answers: [], status: 2,
      message: "lvl.AWR: damaged answer file" },
    { what: "a position bound", level: leveltext("########|#@    .#|########"), maxPositions: 2, status: 2,
      message: "Position limit reached: 2 positions explored.\n" +
               "The search was not complete to any depth, with 2 positions seen; it stopped at the limit of 2 " +
               "positions (maxPositions)." },
    { what: "a memory bound", level: bundled("15jam"), maxMemory: 100, status: 2,
      pattern: /^Memory limit reached: (\d+) positions explored\.\nThe search was not complete to any depth, with \1 positions seen; it stopped at the memory limit of 100 bytes \(maxMemory\)\.$/ },
];

describe("refusals and limits", () => {
    for (const c of refusalcases) {
        it(`says so for ${c.what}`, () => {
            const r = solvewith(builds[0], {
                levelName: c.name ?? "lvl",
                levelText: c.level,
                answerFile: c.answers ? new Uint8Array(c.answers) : null,
                maxPositions: c.maxPositions ?? 0,
                maxMemory: c.maxMemory ?? 0,
            });
            assert.equal(r.status, c.status);
            if (c.pattern) assert.match(r.message, c.pattern);
            else assert.equal(r.message, c.message);
            assert.equal(r.answerFile, undefined);
        });
    }

    it("refuses an answer file cut short or of another level", () => {
        const level = bundled("03makeway");
        const good = solvewith(builds[0], { levelText: level }).answerFile;
        const damaged = [good.subarray(0, good.length - 1), solvewith(builds[0], { levelText: bundled("01first") }).answerFile];
        for (const answerFile of damaged) {
            const r = solvewith(builds[0], { levelText: level, answerFile });
            assert.equal(r.status, 2);
            assert.equal(r.message, "lvl.AWR: damaged answer file");
        }
    });
});
