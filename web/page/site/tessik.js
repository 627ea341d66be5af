// The web edition's core, behind window.tessik: explorer sessions, one at a
// time, in the one instance of the compiled explorer that the page loads
// (each open starts the explorer afresh, as each tessex run starts), the
// screen and the picture read back from it, answer files in the browser's
// storage, the lock of a level between tabs, and the solver. Keys go in
// one call at a time; each call returns once the explorer has acted on them.
//
// Each level's files are kept in the browser's IndexedDB (database
// "tessik", one record a file: NAME.TXT, the level text it was last opened
// with, and NAME.AWR, the answer file). A session puts them into the
// instance's file system, /tessik/NAME, emptied of what earlier sessions
// left there, where the explorer reads and saves them through files/ as
// tessex does beside a level, and the answer file it saved goes back to
// IndexedDB when the session ends. A level's records are only written while
// this tab holds the level's Web Lock.
import createTessikCore from "./tessikcore.js";
import { cp437char } from "./cp437.js";

export const columns = 80;
export const rows = 25;
export const picturewidth = 640;
export const pictureheight = 480;

export const busymessage = "Level is open in another tab.";

// What the explorer's entry points return while its session goes on; once
// the session has ended, they return its exit code.
const going = -1;

let loaded = null;

// The one instance of the compiled explorer, loaded once for the page.
function core() {
    if (!loaded) {
        loaded = fetch(new URL("tessikcore.wasm", import.meta.url))
            .then((r) => {
                if (!r.ok) throw new Error(`cannot load tessikcore.wasm: ${r.status}`);
                return r.arrayBuffer();
            })
            .then((bytes) => WebAssembly.compile(bytes))
            .then((module) =>
                createTessikCore({
                    instantiateWasm(imports, receive) {
                        WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
                        return {};
                    },
                    print: (line) => console.log(line),
                    printErr: (line) => console.warn(line),
                }),
            );
        // A load that failed is tried again at the next open.
        loaded.catch(() => {
            loaded = null;
        });
    }
    return loaded;
}

// A call into the explorer. An instance in which a call failed (a fault of
// the compiled code) is not used again: the next open loads a fresh one.
function call(work) {
    try {
        return work();
    } catch (e) {
        loaded = null;
        throw e;
    }
}

// A level's name as it is kept: letters, digits, "_", "-" and "." (not
// first), at most 64 characters; anything else becomes "_".
export function levelname(name) {
    let n = String(name).replace(/\.txt$/i, "").replace(/[^A-Za-z0-9_.-]/g, "_").slice(0, 64);
    if (n === "" || n.startsWith(".")) n = "_" + n;
    return n;
}

function folder(name) {
    return `/tessik/${name}`;
}

let database = null;

function opendatabase() {
    if (!database) {
        database = new Promise((resolve, reject) => {
            const r = indexedDB.open("tessik", 1);
            r.onupgradeneeded = () => r.result.createObjectStore("files");
            r.onsuccess = () => resolve(r.result);
            r.onerror = () => reject(new Error(`storage: ${r.error}`));
        });
    }
    return database;
}

// One request on the files' store; resolves once its transaction is
// committed, so that what was put is there after a reload.
async function stored(mode, act) {
    const db = await opendatabase();
    return new Promise((resolve, reject) => {
        const t = db.transaction("files", mode);
        const r = act(t.objectStore("files"));
        t.oncomplete = () => resolve(r.result);
        t.onerror = () => reject(new Error(`storage: ${t.error}`));
        t.onabort = () => reject(new Error(`storage: ${t.error}`));
    });
}

// An answer file saved while the page was being left: IndexedDB may not
// commit once the page is gone, so it waits in localStorage, written at
// once, and moves to IndexedDB when the page is opened again.
const pendingprefix = "tessik-pending:";

function keepuntilnextvisit(key, bytes) {
    try {
        let s = "";
        for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        localStorage.setItem(pendingprefix + key, btoa(s));
    } catch {
        // Too large for localStorage: only IndexedDB may keep it.
    }
}

async function movepending() {
    for (let i = localStorage.length - 1; i >= 0; --i) {
        const item = localStorage.key(i);
        if (!item || !item.startsWith(pendingprefix)) continue;
        const bytes = Uint8Array.from(atob(localStorage.getItem(item)), (c) => c.charCodeAt(0));
        await putfile(item.slice(pendingprefix.length), bytes);
        localStorage.removeItem(item);
    }
}

let pendingmoved = null;

async function getfile(key) {
    if (!pendingmoved) pendingmoved = movepending().catch(() => {});
    await pendingmoved;
    const v = await stored("readonly", (s) => s.get(key));
    return v instanceof Uint8Array ? v : v ? new Uint8Array(v) : null;
}

function putfile(key, bytes) {
    return stored("readwrite", (s) => s.put(new Uint8Array(bytes), key));
}

function deletefile(key) {
    return stored("readwrite", (s) => s.delete(key));
}

function readfile(core, path) {
    try {
        return new Uint8Array(core.FS.readFile(path));
    } catch {
        return null;
    }
}

function exists(core, path) {
    try {
        core.FS.stat(path);
        return true;
    } catch {
        return false;
    }
}

// Empties a folder of the instance's file system, folders in it too.
function empty(core, dir) {
    if (!exists(core, dir)) return;
    for (const name of core.FS.readdir(dir)) {
        if (name === "." || name === "..") continue;
        const path = `${dir}/${name}`;
        if (core.FS.isDir(core.FS.stat(path).mode)) {
            empty(core, path);
            core.FS.rmdir(path);
        } else {
            core.FS.unlink(path);
        }
    }
}

// What a session may have left in the file system for the next: the
// levels' folders, and the temporary folder where a rescue file may lie. A
// session starts on the files it is given alone, as a fresh process would.
function forgetsessions(core) {
    empty(core, "/tessik");
    empty(core, "/tmp");
}

// The Web Lock of a level, taken without waiting: a function that gives it
// back (resolving once it is free again), or null when another tab holds
// it. Where the browser has no Web Locks (a page that is not served
// securely) there is nothing to take.
function claim(name) {
    if (!navigator.locks) return Promise.resolve(async () => {});
    return new Promise((resolve) => {
        let free = null;
        const held = navigator.locks
            .request(`tessik-level:${name}`, { ifAvailable: true }, (lock) => {
                if (!lock) {
                    resolve(null);
                    return undefined;
                }
                return new Promise((release) => {
                    free = release;
                    resolve(async () => {
                        free();
                        await held;
                    });
                });
            })
            .catch(() => resolve(null));
    });
}

// Answer files are checked outside a session one at a time, in the same
// instance, beside the session's own files.
let tooltail = Promise.resolve();

function tooltask(work) {
    const run = tooltail.then(async () => work(await core()));
    tooltail = run.catch(() => {});
    return run;
}

// Checks an answer file against a level text as the explorer checks it at
// its start: null when it may be stored, else the message.
function checkanswers(core, name, leveltext, answers) {
    const dir = "/check";
    if (!exists(core, dir)) core.FS.mkdir(dir);
    const stem = `${dir}/${name}`;
    core.FS.writeFile(`${stem}.TXT`, leveltext);
    core.FS.writeFile(`${stem}.AWR`, answers);
    try {
        return call(() => core.ccall("tessik_checkanswers", "string", ["string"], [stem])) || null;
    } finally {
        core.FS.unlink(`${stem}.TXT`);
        core.FS.unlink(`${stem}.AWR`);
    }
}

export async function bundledlevels() {
    const r = await fetch(new URL("levels/levels.json", import.meta.url));
    if (!r.ok) throw new Error(`cannot load the list of levels: ${r.status}`);
    return r.json();
}

async function bundledtext(name) {
    const list = await bundledlevels();
    if (!list.some((l) => l.name === name)) throw new Error(`No bundled level ${name}`);
    const r = await fetch(new URL(`levels/${name}.TXT`, import.meta.url));
    if (!r.ok) throw new Error(`cannot load level ${name}: ${r.status}`);
    return new Uint8Array(await r.arrayBuffer());
}

// The page is being left: what a session saves now must be kept at once.
let leaving = false;
window.addEventListener("pagehide", () => {
    leaving = true;
});
window.addEventListener("pageshow", () => {
    leaving = false;
});

// One explorer session on a level.
class Session {
    constructor(name, text, bundled, release) {
        this.name = name;
        this.text = text;
        this.bundled = bundled;
        this.release = release;
        this.core = null;
        this.ended = false;
        this.ending = null;
        this.code = null;
        this.notes = "";
        this.listeners = [];
        this.bells = 0;
        this.endwaiters = [];
    }

    async start() {
        const answers = await getfile(`${this.name}.AWR`);
        await putfile(`${this.name}.TXT`, this.text);
        const c = await core();
        forgetsessions(c);
        const dir = folder(this.name);
        c.FS.mkdirTree(dir);
        c.FS.writeFile(`${dir}/${this.name}.TXT`, this.text);
        if (answers) c.FS.writeFile(`${dir}/${this.name}.AWR`, answers);
        this.core = c;
        await this.after(call(() => c.ccall("tessik_start", "number", ["string"], [`${dir}/${this.name}`])));
    }

    // The explorer has acted on what it was given: it waits for keys, or
    // its session ended.
    after(state) {
        this.bells = this.core._tessik_bells();
        if (state === going) {
            this.settled();
            return Promise.resolve();
        }
        this.ending = this.finish(state, this.core.UTF8ToString(this.core._tessik_notes()));
        return this.ending;
    }

    // The end of the session: the answer file it saved goes to the storage.
    // Until the first await this runs at once, so that a page being left
    // keeps what was saved.
    async finish(code, notes) {
        this.code = code;
        this.notes = notes;
        // Only a session that saved has a new answer file to keep.
        const saved = code === 0 ? readfile(this.core, `${folder(this.name)}/${this.name}.AWR`) : null;
        if (saved && leaving) keepuntilnextvisit(`${this.name}.AWR`, saved);
        try {
            if (saved) await putfile(`${this.name}.AWR`, saved);
        } catch (e) {
            this.code = 1;
            this.notes += `${e.message}\n`;
        }
        this.ended = true;
        await this.release();
        this.settled();
        for (const w of this.endwaiters.splice(0)) w();
    }

    settled() {
        for (const l of this.listeners) l(this);
    }

    whenended() {
        if (this.ended) return Promise.resolve();
        return new Promise((resolve) => this.endwaiters.push(resolve));
    }

    keys(bytes) {
        if (this.ended) return Promise.reject(new Error("The level is not open: open it again."));
        const data = Uint8Array.from(bytes, (b) => {
            const n = Number(b);
            if (!Number.isInteger(n) || n < 0 || n > 255) throw new RangeError(`not a key byte: ${b}`);
            return n;
        });
        // Keys while the end is being stored are too late: they resolve with it.
        if (this.ending) return this.ending;
        if (data.length === 0) {
            this.settled();
            return Promise.resolve();
        }
        const p = this.core._malloc(data.length);
        this.core.HEAPU8.set(data, p);
        const state = call(() => this.core._tessik_keys(p, data.length));
        this.core._free(p);
        return this.after(state);
    }

    // Escape ends the session, saving the graph; a piece held is put back
    // first.
    async end() {
        if (this.ended) return;
        await this.keys(this.picked() ? [27, 27] : [27]);
        await this.whenended();
    }

    picked() {
        return !this.ended && this.core._tessik_picked() === 1;
    }

    screen() {
        const chars = this.core.HEAPU8.subarray(this.core._tessik_screenchars());
        const attrs = this.core.HEAPU8.subarray(this.core._tessik_screenattrs());
        const text = [];
        const attr = [];
        for (let r = 0; r < rows; ++r) {
            let line = "";
            const a = [];
            for (let c = 0; c < columns; ++c) {
                line += cp437char(chars[r * columns + c]);
                a.push(attrs[r * columns + c]);
            }
            text.push(line);
            attr.push(a);
        }
        return { text, attr };
    }

    cursor() {
        const at = this.core._tessik_cursor();
        return { row: Math.floor(at / columns), column: at % columns };
    }

    position() {
        const n = this.core._tessik_position();
        return n < 0 ? null : n;
    }

    boardchanges() {
        return this.core._tessik_boardchanges();
    }

    frame(pointer) {
        if (!pointer) return null;
        return this.core.HEAPU8.slice(pointer, pointer + picturewidth * pictureheight);
    }

    picture() {
        return this.frame(this.core._tessik_picture());
    }

    // The shortest known solution of the session's graph as pictures, one
    // push a step: {steps, moves, move(k), picture(k)}, or null when no
    // solution is known.
    walk() {
        const steps = this.core._tessik_walk();
        if (steps <= 0) return null;
        return {
            steps,
            moves: this.core._tessik_walkmoves(),
            move: (k) => this.core._tessik_walkmove(k),
            picture: (k) => this.frame(this.core._tessik_walkpicture(k)),
        };
    }
}

class Tessik {
    constructor() {
        this.session = null;
        this.listeners = [];
        this.solving = false;
    }

    // Called with the session whenever it waits for keys or ends, and with
    // null when none is open.
    onchange(listener) {
        this.listeners.push(listener);
    }

    changed() {
        for (const l of this.listeners) l(this.session);
    }

    async open(name) {
        const n = String(name);
        if (levelname(n) !== n) throw new Error(`No bundled level ${n}`);
        return this.start(n, await bundledtext(n), true);
    }

    async openText(name, text) {
        return this.start(levelname(name), totext(text), false);
    }

    async start(name, text, bundled) {
        await this.close();
        const release = await claim(name);
        if (!release) throw new Error(busymessage);
        const s = new Session(name, text, bundled, release);
        s.listeners.push(() => this.changed());
        this.session = s;
        try {
            s.ready = s.start();
            await s.ready;
        } catch (e) {
            await release();
            this.session = null;
            this.changed();
            throw e;
        }
        return this.summary();
    }

    summary() {
        const s = this.session;
        return s ? { name: s.name, ended: s.ended, code: s.code, position: s.ended ? null : s.position() } : null;
    }

    // Ends the session that is open, saving its graph.
    async close() {
        if (this.session && !this.session.ended) await this.session.end();
    }

    live() {
        if (!this.session) throw new Error("No level is open.");
        return this.session;
    }

    async keys(bytes) {
        const s = this.live();
        await s.ready;
        return s.keys(Array.from(bytes));
    }

    // The session whose explorer has drawn its screen.
    shown() {
        return this.session && this.session.core ? this.session : null;
    }

    screen() {
        return this.shown() ? this.session.screen() : null;
    }

    position() {
        return this.shown() && !this.session.ended ? this.session.position() : null;
    }

    picture() {
        return this.shown() ? this.session.picture() : null;
    }

    // The level's text as it was last opened, or the bundled one.
    async leveltext(name) {
        if (this.session && this.session.name === name) return this.session.text;
        return (await getfile(`${name}.TXT`)) || bundledtext(name);
    }

    answerFile(name) {
        const n = levelname(name);
        return getfile(`${n}.AWR`);
    }

    // Work on a level's stored files under its lock; a session of this tab
    // on the level is ended first (saving) and opened again after.
    async underlock(name, work) {
        const reopen = this.session && this.session.name === name && !this.session.ended ? this.session : null;
        if (reopen) await this.close();
        const release = await claim(name);
        if (!release) throw new Error(busymessage);
        try {
            return await work();
        } finally {
            await release();
            if (reopen) await this.start(reopen.name, reopen.text, reopen.bundled);
        }
    }

    async storeanswers(name, bytes) {
        const text = await this.leveltext(name);
        const failure = await tooltask((core) => checkanswers(core, name, text, bytes));
        if (failure) throw new Error(failure);
        await putfile(`${name}.TXT`, text);
        await putfile(`${name}.AWR`, bytes);
    }

    async putAnswerFile(name, bytes) {
        const n = levelname(name);
        const data = totext(bytes);
        await this.underlock(n, () => this.storeanswers(n, data));
    }

    async removeAnswerFile(name) {
        const n = levelname(name);
        await this.underlock(n, () => deletefile(`${n}.AWR`));
    }

    // Solves the level that is open from its stored answer file, records the
    // solution in it and opens the explorer again on it.
    async solve({ threads, maxPositions, onProgress } = {}) {
        const s = this.live();
        if (this.solving) throw new Error("The solver is already running.");
        let solver;
        try {
            solver = await import(new URL("solver.js", import.meta.url).href);
        } catch {
            throw new Error("The solver is not available on this site.");
        }
        this.solving = true;
        try {
            return await this.underlock(s.name, async () => {
                const answerFile = await getfile(`${s.name}.AWR`);
                const result = await solver.solve({
                    levelName: s.name,
                    levelText: s.text,
                    answerFile,
                    threads,
                    maxPositions,
                    onProgress: (p) => onProgress && onProgress(p),
                });
                await this.storeanswers(s.name, totext(result.answerFile));
                return { moves: result.moves, positions: result.positions };
            });
        } finally {
            this.solving = false;
        }
    }
}

function totext(bytes) {
    if (bytes instanceof Uint8Array) return bytes;
    if (typeof bytes === "string") return Uint8Array.from(bytes, (c) => c.charCodeAt(0) & 255);
    if (bytes instanceof ArrayBuffer) return new Uint8Array(bytes);
    return Uint8Array.from(bytes);
}

export const tessik = new Tessik();
