// The web edition's core, behind window.tessik: explorer sessions, one at a
// time, in the one instance of the compiled explorer that the page loads
// (each open starts the explorer afresh, as each tessex run starts), the
// screen and the picture read back from it, answer files in the browser's
// storage, the lock of a level between tabs, the solver and the hints. Keys go in
// one call at a time; each call returns once the explorer has acted on them.
//
// Each level's files are kept in the browser's IndexedDB (database
// "tessik", one record a file: NAME.TXT, the level text it was last opened
// with, and NAME.AWR, the answer file; beside them NAME.state, the position
// last shown and the moves of the best known solution). A session puts them
// into the instance's file system, /tessik/NAME, emptied of what earlier
// sessions left there, where the explorer reads and saves them through
// files/ as tessex does beside a level, and the answer file it saved goes
// back to IndexedDB when the session ends. While it goes on, the answer
// image is stored after every change of the graph (a drop), in the
// background, so that a browser that is killed loses at most the move under
// way. A level's records are only written while this tab holds the level's
// Web Lock.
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

// Several records put in one transaction: all of them are kept, or none.
function putrecords(records) {
    if (records.length === 0) return Promise.resolve();
    return stored("readwrite", (s) => {
        let last = null;
        for (const [key, value] of records) last = s.put(value, key);
        return last;
    });
}

// What the page remembers of a level: {position, best}, the position last
// shown and the moves of the best known solution (null for none).
function statekey(name) {
    return `${name}.state`;
}

async function getstate(name) {
    const v = await stored("readonly", (s) => s.get(statekey(name)));
    return v && typeof v === "object" ? { position: v.position ?? 0, best: v.best ?? null } : null;
}

// The remembered states of several levels at once: name -> {position, best}.
export async function levelstates(names) {
    const db = await opendatabase();
    return new Promise((resolve, reject) => {
        const t = db.transaction("files", "readonly");
        const files = t.objectStore("files");
        const out = {};
        for (const n of names) {
            const r = files.get(statekey(n));
            r.onsuccess = () => {
                if (r.result && typeof r.result === "object") out[n] = { position: r.result.position ?? 0, best: r.result.best ?? null };
            };
        }
        t.oncomplete = () => resolve(out);
        t.onerror = () => reject(new Error(`storage: ${t.error}`));
    });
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
// its start: {failure} with the message when it may not be stored, else
// {best}, the moves of the shortest solution it knows (null for none).
function checkanswers(core, name, leveltext, answers) {
    const dir = "/check";
    if (!exists(core, dir)) core.FS.mkdir(dir);
    const stem = `${dir}/${name}`;
    core.FS.writeFile(`${stem}.TXT`, leveltext);
    core.FS.writeFile(`${stem}.AWR`, answers);
    try {
        const failure = call(() => core.ccall("tessik_checkanswers", "string", ["string"], [stem]));
        if (failure) return { failure };
        const best = core._tessik_checkedbest();
        return { best: best < 0 ? null : best };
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

export async function isbundled(name) {
    return (await bundledlevels()).some((l) => l.name === name);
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

// The words of tessik_state, in the order PageState in main.cpp holds them.
const statefields = ["position", "moves", "best", "held", "heldcells", "won", "cursorx", "cursory", "columns", "rows",
    "edits", "boardchanges"];

// The words of tessik_pictureinfo, in the order of PictureInfo in main.cpp.
const picturefields = ["width", "height", "why", "columns", "rows", "cellx", "celly", "cellsize"];

// Why the page's picture may be missing, as tessik_pictureinfo says it.
export const nopicture = { none: 0, noboard: 1, nocells: 2, toolarge: 3 };

function words(core, pointer, fields) {
    const at = pointer >> 2;
    const out = {};
    fields.forEach((f, i) => {
        out[f] = core.HEAP32[at + i];
    });
    return out;
}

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
        // What the storage holds of the session: the store's edits of the
        // answer image it was last given, the state record, the puts under
        // way (one after the other) and the failure of the last one.
        this.keptedits = null;
        this.keptstate = null;
        this.keeping = Promise.resolve();
        this.keeptimer = null;
        this.keepfailure = null;
    }

    async start() {
        const answers = await getfile(`${this.name}.AWR`);
        const state = await getstate(this.name);
        await putfile(`${this.name}.TXT`, this.text);
        const c = await core();
        forgetsessions(c);
        const dir = folder(this.name);
        c.FS.mkdirTree(dir);
        c.FS.writeFile(`${dir}/${this.name}.TXT`, this.text);
        if (answers) c.FS.writeFile(`${dir}/${this.name}.AWR`, answers);
        this.core = c;
        this.keptstate = state ? JSON.stringify(state) : null;
        this.remembered = state;
        await this.after(call(() => c.ccall("tessik_start", "number", ["string"], [`${dir}/${this.name}`])));
        // The graph as it was opened is the stored file's.
        if (!this.ended && this.core._tessik_position() >= 0) this.keptedits = this.state().edits;
    }

    // The explorer has acted on what it was given: it waits for keys, or
    // its session ended.
    after(state) {
        this.bells = this.core._tessik_bells();
        if (state === going) {
            this.keeplater();
            this.settled();
            return Promise.resolve();
        }
        this.ending = this.finish(state, this.core.UTF8ToString(this.core._tessik_notes()));
        return this.ending;
    }

    // The state record as the session would keep it now: the position shown
    // and the best known solution.
    staterecord() {
        const st = this.state();
        if (st.position < 0) return null;
        return { position: st.position, best: st.best < 0 ? null : st.best };
    }

    // After a key: what changed goes to the storage once the page is free
    // again, so that no key waits for it.
    keeplater() {
        if (this.keeptimer !== null || this.core._tessik_position() < 0) return;
        this.keeptimer = setTimeout(() => this.keepnow(), 0);
    }

    // The answer image, when the graph changed since it was last kept, and
    // the state record, when it changed, put in one transaction.
    keepnow() {
        clearTimeout(this.keeptimer);
        this.keeptimer = null;
        // The end saves the rest itself.
        if (this.ended || this.ending || this.core._tessik_position() < 0) return this.keeping;
        const records = [];
        const st = this.state();
        if (this.keptedits !== null && st.edits !== this.keptedits) {
            const at = this.core._tessik_answerimage();
            const length = this.core._tessik_answerlength();
            if (at && length) {
                records.push([`${this.name}.AWR`, this.core.HEAPU8.slice(at, at + length)]);
                this.keptedits = st.edits;
            }
        }
        const record = this.staterecord();
        const text = JSON.stringify(record);
        if (record && text !== this.keptstate) {
            records.push([statekey(this.name), record]);
            this.keptstate = text;
        }
        if (records.length) this.keeping = this.keeping.then(() => this.putkept(records));
        return this.keeping;
    }

    async putkept(records) {
        try {
            await putrecords(records);
            this.keepfailure = null;
        } catch (e) {
            // Tried again with the next change; the page says it meanwhile.
            if (records.some(([key]) => key.endsWith(".AWR"))) this.keptedits = -1;
            this.keptstate = null;
            this.keepfailure = e.message;
            this.settled();
        }
    }

    // Resolves once what the session did so far is in the storage, its end
    // included when it is ending.
    async kept() {
        await this.keepnow();
        await this.keeping;
        if (this.ending) await this.ending;
    }

    // The end of the session: the answer file it saved goes to the storage.
    // Until the first await this runs at once, so that a page being left
    // keeps what was saved.
    async finish(code, notes) {
        this.code = code;
        this.notes = notes;
        clearTimeout(this.keeptimer);
        this.keeptimer = null;
        // Only a session that saved has a new answer file to keep.
        const saved = code === 0 ? readfile(this.core, `${folder(this.name)}/${this.name}.AWR`) : null;
        const record = code === 0 ? this.staterecord() : null;
        if (saved && leaving) keepuntilnextvisit(`${this.name}.AWR`, saved);
        try {
            // The puts under way go first, so that the last word is the end's.
            await this.keeping;
            const records = [];
            if (saved) records.push([`${this.name}.AWR`, saved]);
            if (record) records.push([statekey(this.name), record]);
            await putrecords(records);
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

    // Shows stored position n as a jump does; a position not stored is
    // left alone (false).
    show(n) {
        if (this.ended || this.ending) return Promise.resolve(false);
        if (!this.stored(n)) return Promise.resolve(false);
        return this.after(call(() => this.core._tessik_show(n))).then(() => true);
    }

    stored(n) {
        return !this.ended && Number.isInteger(n) && this.core._tessik_stored(n) === 1;
    }

    // What the page's panel shows (PageState of main.cpp).
    state() {
        return words(this.core, this.core._tessik_state(), statefields);
    }

    // {level, position, moves, best, picked, won}: the position shown, its
    // moves from the start, the moves of the best known solution (null for
    // none), the piece held ("A", "@", or null) and whether the position is
    // won. Position and moves are null once the session has ended, or while
    // the explorer shows no board.
    status() {
        const st = this.core ? this.state() : null;
        const shown = st && !this.ended && st.position >= 0;
        return {
            level: this.name,
            position: shown ? st.position : null,
            moves: shown ? st.moves : null,
            best: st && st.position >= 0 && st.best >= 0 ? st.best : null,
            picked: shown && st.held ? String.fromCharCode(st.held) : null,
            won: Boolean(shown && st.won),
        };
    }

    // The cells of the piece held, [{x, y}], or [].
    heldcells() {
        const st = this.state();
        if (this.ended || !st.held) return [];
        const at = this.core._tessik_heldcells();
        const out = [];
        for (let i = 0; i < st.heldcells; ++i) out.push({ x: this.core.HEAPU8[at + 2 * i], y: this.core.HEAPU8[at + 2 * i + 1] });
        return out;
    }

    // The screen's column and row of board cell (0, 0), {x, y}.
    boardorigin() {
        return cellof(this.core._tessik_boardorigin());
    }

    // The board cell at column, row of the screen (from 0), {x, y} or null.
    screencell(column, row) {
        return cellof(this.core._tessik_screencell(column, row));
    }

    // The board cell under pixel x, y of the last of the page's pictures.
    picturecell(x, y) {
        return cellof(this.core._tessik_picturecell(x, y));
    }

    // A page's picture read back: {width, height, pixels (or null), why,
    // columns, rows}.
    pictureof(pointer) {
        const info = words(this.core, this.core._tessik_pictureinfo(), picturefields);
        info.pixels = pointer ? this.core.HEAPU8.slice(pointer, pointer + info.width * info.height) : null;
        return info;
    }

    // The board on the screen as `tessview --board` draws it.
    boardpicture() {
        return this.pictureof(this.core._tessik_boardpicture());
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
    // push a step: {steps, moves, move(k), picture(k), board(k), stored(k),
    // reached(m)}, or null when no solution is known. picture is the
    // viewer's whole screen, board the page's picture of the board alone;
    // stored(k) the stored position that step k shows (null within a
    // move), reached(m) the one that move m reaches (0: the start).
    walk() {
        const steps = this.core._tessik_walk();
        if (steps <= 0) return null;
        const position = (n) => (n < 0 ? null : n);
        return {
            steps,
            moves: this.core._tessik_walkmoves(),
            move: (k) => this.core._tessik_walkmove(k),
            picture: (k) => this.frame(this.core._tessik_walkpicture(k)),
            board: (k) => this.pictureof(this.core._tessik_walkboard(k)),
            stored: (k) => position(this.core._tessik_walkstored(k)),
            reached: (m) => position(this.core._tessik_walkposition(m)),
        };
    }
}

function cellof(n) {
    return n < 0 ? null : { x: n & 255, y: n >> 8 };
}

class Tessik {
    constructor() {
        this.session = null;
        this.listeners = [];
        this.solving = false;
        // Opens and closes, one after the other.
        this.turns = Promise.resolve();
    }

    inturn(work) {
        const run = this.turns.then(work);
        this.turns = run.catch(() => {});
        return run;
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

    // Opens a level as the page's list and address do: a bundled level, or
    // one of the user's own that was opened here before (its text is
    // stored), at the position it showed last.
    async resume(name) {
        const n = String(name);
        if (levelname(n) !== n) throw new Error(`No level ${n}`);
        if (await isbundled(n)) return this.start(n, await bundledtext(n), true, true);
        const text = await getfile(`${n}.TXT`);
        if (!text) throw new Error(`No level ${n}`);
        return this.start(n, text, false, true);
    }

    start(name, text, bundled, resume = false) {
        return this.inturn(() => this.startnow(name, text, bundled, resume));
    }

    async startnow(name, text, bundled, resume) {
        await this.closenow();
        const release = await claim(name);
        if (!release) throw new Error(busymessage);
        const s = new Session(name, text, bundled, release);
        s.listeners.push(() => this.changed());
        this.session = s;
        try {
            s.ready = s.start().then(async () => {
                const at = s.remembered ? s.remembered.position : 0;
                if (resume && at > 0) await s.show(at);
            });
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
    close() {
        return this.inturn(() => this.closenow());
    }

    async closenow() {
        const s = this.session;
        if (!s) return;
        if (s.ready) await s.ready.catch(() => {});
        if (s.core && !s.ended) await s.end();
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

    status() {
        return this.session && this.session.core ? this.session.status() : null;
    }

    // Resolves once what the session did so far is in the storage.
    async saved() {
        if (this.session && this.session.core) await this.session.kept();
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
    // on the level is ended first (saving) and opened again after, where the
    // level's state then says.
    async underlock(name, work) {
        const reopen = this.session && this.session.name === name && !this.session.ended ? this.session : null;
        if (reopen) await this.close();
        const release = await claim(name);
        if (!release) throw new Error(busymessage);
        try {
            return await work();
        } finally {
            await release();
            if (reopen) await this.start(reopen.name, reopen.text, reopen.bundled, true);
        }
    }

    // Stores an answer file that the explorer takes, with the best known
    // solution that it holds. The level opens again at its start, or, for a
    // file that only adds to the graph (the solver's), where it was.
    async storeanswers(name, bytes, keepposition = false) {
        const text = await this.leveltext(name);
        const checked = await tooltask((core) => checkanswers(core, name, text, bytes));
        if (checked.failure) throw new Error(checked.failure);
        const before = keepposition ? await getstate(name) : null;
        await putrecords([[`${name}.TXT`, text], [`${name}.AWR`, bytes],
            [statekey(name), { position: before ? before.position : 0, best: checked.best }]]);
    }

    async putAnswerFile(name, bytes) {
        const n = levelname(name);
        const data = totext(bytes);
        await this.underlock(n, () => this.storeanswers(n, data));
    }

    async removeAnswerFile(name) {
        const n = levelname(name);
        await this.underlock(n, async () => {
            await deletefile(`${n}.AWR`);
            await deletefile(statekey(n));
        });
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
                await this.storeanswers(s.name, totext(result.answerFile), true);
                return { moves: result.moves, positions: result.positions };
            });
        } finally {
            this.solving = false;
        }
    }

    // The hint for the position shown, from the level's table, which the
    // hints' worker makes the first time and keeps: {towin, best, moves},
    // as tessolve --hint --json --position N gives them for the session's
    // answer file. The explorer goes on taking keys while it is worked out.
    async hint() {
        const s = this.live();
        await s.ready;
        if (s.ended || !s.core) throw new Error("No level is open.");
        const position = s.position();
        if (position === null) throw new Error("The explorer shows no position.");
        let answerFile = null;
        if (position > 0) {
            // The graph as the session holds it now, which is what the
            // answer file is once kept.
            const at = s.core._tessik_answerimage();
            const length = s.core._tessik_answerlength();
            if (!at || !length) throw new Error("The position shown is not stored.");
            answerFile = s.core.HEAPU8.slice(at, at + length);
        }
        let solver;
        try {
            solver = await import(new URL("solver.js", import.meta.url).href);
        } catch {
            throw new Error("The hints are not available on this site.");
        }
        return solver.hint({ levelName: s.name, levelText: s.text, answerFile, position });
    }
}

function totext(bytes) {
    if (bytes instanceof Uint8Array) return bytes;
    if (typeof bytes === "string") return Uint8Array.from(bytes, (c) => c.charCodeAt(0) & 255);
    if (bytes instanceof ArrayBuffer) return new Uint8Array(bytes);
    return Uint8Array.from(bytes);
}

export const tessik = new Tessik();
