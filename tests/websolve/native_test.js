// The web edition's solver held against the native tessolve of the same
// tree: from the same level file and the same answer file, both builds of
// the module give the answer file that `tessolve NAME` writes, byte for
// byte, the same moves and the same count of positions, and where nothing
// is written, tessolve's own message.
//
//   node --no-experimental-fetch native_test.js TESSOLVE SITE LEVELS
"use strict";

const { describe, it, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { spawnSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const [tessolve, site, levels] = process.argv.slice(2).map((p) => path.resolve(p));
const { runsolve } = require(path.join(site, "solver-run.js"));

const builds = [
    { name: "single", threads: 1 },
    { name: "threads", threads: 3 },
];
const modules = {};
let scratch;

before(async () => {
    for (const build of builds) {
        const factory = require(path.join(site, "solver-" + build.name + ".js"));
        modules[build.name] = await factory({ poolsize: build.threads - 1, print() {}, printErr() {} });
        for (const worker of modules[build.name].PThread?.unusedWorkers ?? []) worker.unref();
    }
    scratch = fs.mkdtempSync(path.join(os.tmpdir(), "websolve-"));
});

after(() => fs.rmSync(scratch, { recursive: true, force: true }));

// A directory of its own for one native run, holding the level as
// lvl.TXT and, when given, its answer file.
let runs = 0;
function leveldir(level, answers) {
    const dir = path.join(scratch, String(++runs));
    fs.mkdirSync(dir);
    fs.writeFileSync(path.join(dir, "lvl.TXT"), level);
    if (answers) fs.writeFileSync(path.join(dir, "lvl.AWR"), answers);
    return dir;
}

// tessolve ARGS lvl in dir: its status, its two outputs and the answer file
// it leaves (or null).
function native(dir, args) {
    const r = spawnSync(tessolve, [...args, "lvl"], { cwd: dir, encoding: "latin1", env: { ...process.env, XDG_DATA_HOME: dir } });
    const file = path.join(dir, "lvl.AWR");
    return {
        status: r.status,
        out: r.stdout,
        err: r.stderr,
        answers: fs.existsSync(file) ? new Uint8Array(fs.readFileSync(file)) : null,
    };
}

function web(build, level, answers, request = {}) {
    return runsolve(modules[build.name], {
        levelName: "lvl", levelText: level, answerFile: answers, threads: build.threads, ...request,
    });
}

// The lines tessolve prints of a solution, as the module gives them.
function solutionlines(r) {
    return [r.message, ...r.notation, `Positions explored: ${r.positions}`].join("\n") + "\n";
}

const bundled = (name) => new Uint8Array(fs.readFileSync(path.join(levels, name + ".TXT")));

// An answer file that holds more than a solution: the graph of the first
// positions of a search, each move as the explorer records it, written
// with tessolve --all at a position bound.
function explored(level, positions) {
    const r = native(leveldir(level), ["--all", "--max-positions", String(positions)]);
    assert.ok(r.answers, r.out + r.err);
    return r.answers;
}

const levelcases = [
    { what: "02doorway", level: () => bundled("02doorway") },
    { what: "07exits", level: () => bundled("07exits") },
    { what: "12pluses", level: () => bundled("12pluses") },
    { what: "13blobs", level: () => bundled("13blobs") },
    { what: "16rubble", level: () => bundled("16rubble") },
    { what: "19tangle", level: () => bundled("19tangle") },
    { what: "10sleeper with its lines ended by LF alone", level: () => bundled("10sleeper").filter((b) => b !== 13) },
    { what: "12pluses from an answer file of 300 explored positions", level: () => bundled("12pluses"),
      answers: (level) => explored(level, 300) },
    { what: "17fizz from an answer file of 2000 explored positions", level: () => bundled("17fizz"),
      answers: (level) => explored(level, 2000) },
];

for (const build of builds) {
    describe(`the ${build.name} build against tessolve`, () => {
        for (const c of levelcases) {
            it(`writes tessolve's answer file for ${c.what}`, () => {
                const level = c.level();
                const answers = c.answers ? c.answers(level) : null;
                const n = native(leveldir(level, answers), ["--threads", "2"]);
                assert.equal(n.status, 0, n.err);
                const w = web(build, level, answers);
                assert.equal(w.status, 0, w.message);
                assert.equal(solutionlines(w), n.out.slice(0, n.out.indexOf("Time:")));
                assert.ok(n.answers);
                assert.equal(w.answerFile.length, n.answers.length);
                assert.deepEqual(w.answerFile, n.answers);
            });
        }
    });
}

// Where nothing is written: tessolve's message on standard error (a
// refusal) or standard output (an outcome without a solution), the limit's
// source named as the page names it.
const refusalcases = [
    { what: "a damaged answer file", level: "#####|#@ .#|#####", answers: [0, 1, 2, 3] },
    { what: "the answer file of another level", level: "######|#@  .#|######", answers: "other" },
    { what: "a level without the player piece", level: "#####|#A .#|#####" },
    { what: "a level without a way to the goal", level: "#####|#@  #|#####" },
    { what: "a position bound", level: "######|#@A  #|#B  .#|######", maxPositions: 11 },
];

function leveltext(rows) {
    return new TextEncoder().encode(rows.split("|").join("\r\n") + "\r\n!\r\n");
}

describe("messages against tessolve", () => {
    for (const c of refusalcases) {
        it(`are tessolve's for ${c.what}`, () => {
            const level = leveltext(c.level);
            let answers = null;
            if (c.answers === "other") answers = native(leveldir(leveltext("#####|#@ .#|#####")), []).answers;
            else if (c.answers) answers = new Uint8Array(c.answers);
            const args = c.maxPositions ? ["--max-positions", String(c.maxPositions)] : [];
            const n = native(leveldir(level, answers), args);
            const w = web(builds[0], level, answers, { maxPositions: c.maxPositions ?? 0 });
            assert.equal(w.status, n.status);
            // tessolve puts its name before its own messages; the page has none.
            const said = (n.err.replace(/^tessolve: /, "") || n.out.slice(0, n.out.indexOf("Time:")))
                .replace("--max-positions", "maxPositions");
            assert.equal(w.message + "\n", said);
        });
    }
});
