// The page around the explorer: the list of levels with the ones solved
// marked, the address that names the level, the explorer's screen, the
// picture of the board with the page's own panel beside it, the keyboard
// as a terminal sends it, clicks and taps on cells, the d-pad, the answer
// file's buttons, the solver, the hint, the solution played in step with
// the explorer, and a second tab told plainly that the level is open elsewhere.
// Every rule is the compiled explorer's; this file only carries keys in and
// cells, pixels and figures out.
import { tessik, bundledlevels, levelstates, busymessage } from "./tessik.js";
import { ScreenView } from "./screen.js";
import { PictureView } from "./picture.js";
import { SolutionWalk } from "./walk.js";
import { layout } from "./layout.js";
import { keepoffline } from "./offline.js";
import { siteversion } from "./version.js";

window.tessik = {
    open: (name) => tessik.open(name),
    openText: (name, text) => tessik.openText(name, text),
    keys: (bytes) => tessik.keys(bytes),
    screen: () => tessik.screen(),
    position: () => tessik.position(),
    status: () => tessik.status(),
    picture: () => tessik.picture(),
    answerFile: (name) => tessik.answerFile(name),
    putAnswerFile: (name, bytes) => tessik.putAnswerFile(name, bytes),
    removeAnswerFile: (name) => tessik.removeAnswerFile(name),
    saved: () => tessik.saved(),
    solve: (options = {}) => solve(options),
    hint: () => hint(),
    close: () => tessik.close(),
    version: () => siteversion,
};

const esc = 27;
const seq = (text) => [esc, ...Array.from(text, (c) => c.charCodeAt(0))];

// The bytes a terminal sends for the keys the explorer knows.
const keybytes = {
    ArrowUp: seq("[A"),
    ArrowDown: seq("[B"),
    ArrowRight: seq("[C"),
    ArrowLeft: seq("[D"),
    Home: seq("[H"),
    End: seq("[F"),
    Enter: [13],
    Escape: [esc],
    Backspace: [127],
    F1: seq("OP"),
    F2: seq("OQ"),
    F3: seq("OR"),
    F4: seq("OS"),
    F5: seq("[15~"),
    F6: seq("[17~"),
    F7: seq("[18~"),
    F8: seq("[19~"),
    F9: seq("[20~"),
    F10: seq("[21~"),
    "Shift+F9": seq("[20;2~"),
};

// The buttons for keys that the browser or a laptop keyboard keeps.
const keybuttons = [
    ["F1", "F1"], ["F2", "F2"], ["F3", "F3"], ["F4", "F4"], ["F5", "F5"],
    ["F6", "F6 random position"], ["F7", "F7 random move"], ["F8", "F8 winning move"],
    ["F9", "F9 random win"], ["Shift+F9", "Shift+F9 next win"], ["F10", "F10 chain"],
    ["Home", "Home"], ["Backspace", "Backspace"], ["Enter", "Enter"], ["Escape", "Escape"],
    ["ArrowLeft", "\u2190"], ["ArrowUp", "\u2191"], ["ArrowDown", "\u2193"], ["ArrowRight", "\u2192"],
];

// The pushes a tap next to the held piece makes, as arrow keys.
const pushes = [
    { dx: 0, dy: -1, key: "ArrowUp" },
    { dx: 1, dy: 0, key: "ArrowRight" },
    { dx: 0, dy: 1, key: "ArrowDown" },
    { dx: -1, dy: 0, key: "ArrowLeft" },
];

const $ = (id) => document.getElementById(id);
const screenel = $("screen");
const screen = new ScreenView(screenel, $("screenmark"));
const picture = new PictureView({ box: $("picturebox"), canvas: $("picture"), mark: $("picturemark"), message: $("nopicture") });

const touch = window.matchMedia("(pointer: coarse)");

let shownpicture = "";  // the board's changes that the picture shows
let heardbells = 0;     // the bells that the screen has flashed for
let walk = null;        // the solution being played
let opening = null;     // how the level shown was opened, for Try again
const levelbuttons = new Map();

function say(text, error = false) {
    const el = $("status");
    el.textContent = text;
    el.classList.toggle("error", error);
}

function relayout() {
    if ($("play").hidden) return;
    layout({
        boards: document.querySelector(".boards"),
        screen: screenel,
        screenbox: document.querySelector(".screenbox"),
        terminalcolumn: $("terminal-column"),
        keys: $("keys"),
        keyhelp: $("keyhelp"),
        picturebox: $("picturebox"),
        below: [$("walk"), $("panel"), document.querySelector(".actions")],
    }, picture);
}

// The views: the list, the level, or the notice of a level open elsewhere.
function showview(name) {
    $("chooser").hidden = name !== "chooser";
    $("play").hidden = name !== "play";
    $("busy").hidden = name !== "busy";
    document.body.dataset.view = name;
    if (name === "play") relayout();
}

function heldcells(session) {
    return session.ended ? [] : session.heldcells();
}

function drawscreen(session, cells) {
    const origin = session.boardorigin();
    const held = heldcells(session).map((c) => ({ x: c.x + origin.x, y: c.y + origin.y }));
    screen.draw(cells, session.ended ? null : session.cursor(), held);
}

function drawpicture(session) {
    const changes = String(session.boardchanges());
    if (changes !== shownpicture) {
        shownpicture = changes;
        if (picture.show(session.boardpicture())) relayout();
    }
    const st = session.state();
    picture.marks(heldcells(session), session.ended ? null : { x: st.cursorx, y: st.cursory }, hintedmove(session));
}

// The hint shown: for which level and position, and its best move's cells.
let shownhint = null;

// A square as the panel writes it, "B3", as its cell.
function squarecell(square) {
    const code = square.charCodeAt(0);
    return { x: code <= 90 ? code - 65 : code - 71, y: Number(square.slice(1)) - 1 };
}

// "(B3)-(D3)" as {from, to}.
function movecells(move) {
    const m = /^\(([A-Za-z]\d+)\)-\(([A-Za-z]\d+)\)$/.exec(move);
    return m ? { from: squarecell(m[1]), to: squarecell(m[2]) } : null;
}

// The hint's move while its position is shown and nothing is held; the hint
// goes once the position changes.
function hintedmove(session) {
    if (!shownhint) return null;
    const st = session.ended ? null : session.status();
    if (!st || shownhint.level !== session.name || shownhint.position !== st.position || st.picked) {
        shownhint = null;
        $("hint").textContent = "";
        return null;
    }
    return shownhint.move;
}

function hintwords(h) {
    if (h.towin === null) return "Hint: no win can be reached from this position; Back or Restart goes to one that has.";
    if (h.towin === 0) return "Hint: this position is won.";
    const count = `${h.towin} move${h.towin === 1 ? "" : "s"}`;
    return `Hint: ${count} to a win from here; play ${h.best}, outlined on the picture.`;
}

// The hint, worked out in the hints' worker: keys go on being answered
// meanwhile, and a hint that comes after its position was left is not shown.
async function hint() {
    const s = tessik.session;
    const asked = s && s.core && !s.ended ? { level: s.name, position: s.position() } : null;
    const el = $("hint");
    if (asked) el.textContent = "Hint: working it out\u2026";
    const stillshown = () => asked && tessik.session === s && !s.ended && s.position() === asked.position;
    try {
        const h = await tessik.hint();
        if (stillshown() && !s.status().picked) {
            shownhint = { ...asked, move: h.best ? movecells(h.best) : null };
            el.textContent = hintwords(h);
            drawpicture(s);
        } else if (el.textContent.startsWith("Hint: working")) {
            el.textContent = "";
        }
        return h;
    } catch (e) {
        if (asked && !stillshown()) {
            if (el.textContent.startsWith("Hint: working")) el.textContent = "";
        } else if (e.tooLarge)
            el.textContent = `No hint can be given for ${asked ? asked.level : "this level"}: it has more than ` +
                `${e.tooLarge.toLocaleString("en")} positions, more than the page makes a table of for hints.`;
        else el.textContent = `No hint can be given: ${e.message}`;
        throw e;
    }
}

$("hintbutton").addEventListener("click", () => {
    hint().catch(() => {});
    focusscreen();
});

// The figures of the panel, in the page's words.
function showfacts(session) {
    const st = session.status();
    const text = (id, t) => {
        if ($(id).textContent !== t) $(id).textContent = t;
    };
    text("fact-position", st.position === null ? "\u2014" : `#${st.position}`);
    text("fact-moves", st.moves === null ? "\u2014" : `${st.moves} from the start`);
    text("fact-best", st.best === null ? "none known yet" : `${st.best} move${st.best === 1 ? "" : "s"}`);
    text("fact-held", st.picked ? `piece ${st.picked}` : "nothing");
    $("won").hidden = !st.won;
    $("escape").textContent = st.picked ? "Put back" : "Save and close";
    $("pick").textContent = st.picked ? "Put down" : "Pick up";
    marklevel(session.name, st.best);
}

function refresh(session) {
    if (!session) return;
    // A session that ended while the page went elsewhere (the list) stays
    // out of sight.
    if (session.ended && $("play").hidden) return;
    // A session opened by a script shows as one opened from the list, and
    // the address names its level.
    if (!session.ended) {
        if ($("play").hidden || $("level-title").textContent !== session.name) {
            $("level-title").textContent = session.name;
            showview("play");
            shownpicture = "";
        }
        if (addressed() !== session.name) history.replaceState(null, "", `#${encodeURIComponent(session.name)}`);
    }
    if (!session.core) return;
    const cells = session.screen();
    drawscreen(session, cells);
    if (!walk) drawpicture(session);
    showfacts(session);
    // The bell is seen: the screen's frame flashes.
    if (session.bells !== heardbells) {
        heardbells = session.bells;
        screenel.parentElement.classList.remove("bell");
        void screenel.offsetWidth;
        screenel.parentElement.classList.add("bell");
    }
    const ended = session.ended;
    $("reopen").hidden = !ended;
    if (session.keepfailure) say(`The answer file could not be stored: ${session.keepfailure}`, true);
    // The explorer's fatal stop shows its message and waits for a key.
    const text = cells.text;
    const damaged = text.some((row) => row.includes("Damaged answer file"));
    if (!ended && text.some((row) => row.includes("bring forth ye debugger!!"))) {
        say(damaged
            ? `The stored answer file does not fit ${session.name}: download it to keep it, or forget it to start afresh.`
            : "The explorer stopped: press a key to end the session.", true);
        return;
    }
    if (ended && !tessik.solving) {
        if (session.code === 0) say(`The graph of ${session.name} is saved. Open the level again to go on.`);
        else if (damaged)
            say(`The stored answer file does not fit ${session.name}: download it to keep it, or forget it to start afresh.`, true);
        else say(`The session ended${session.notes ? `: ${session.notes.trim()}` : "."}`, true);
    }
}

tessik.onchange((session) => refresh(session));

// Keys: from the keyboard, the buttons, the d-pad, and taps.
function sendkey(bytes) {
    const s = tessik.session;
    if (!s || s.ended) return Promise.resolve();
    if (walk) stopwalk();
    return s.keys(bytes).catch((e) => say(e.message, true));
}

function keyname(event) {
    if (event.key === "F9" && event.shiftKey) return "Shift+F9";
    return event.key;
}

function onkey(event) {
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    const name = keyname(event);
    let bytes = keybytes[name];
    if (!bytes && name.length === 1) {
        const code = name.charCodeAt(0);
        if (code < 256) bytes = [code];
    }
    if (!bytes) return;
    event.preventDefault();
    sendkey(bytes);
}

screenel.addEventListener("keydown", onkey);
// With nothing focused the keys go to the explorer as well.
document.addEventListener("keydown", (event) => {
    if (event.target === document.body && !$("play").hidden) onkey(event);
});

function focusscreen() {
    screenel.focus({ preventScroll: true });
}

for (const [key, label] of keybuttons) {
    const b = document.createElement("button");
    b.type = "button";
    b.textContent = label;
    b.title = key;
    b.addEventListener("click", () => {
        sendkey(keybytes[key]);
        focusscreen();
    });
    $("keys").append(b);
}

for (const b of document.querySelectorAll("#panelbuttons [data-key], #dpad [data-key]")) {
    b.addEventListener("click", () => {
        sendkey(keybytes[b.dataset.key]);
        if (!b.closest("#dpad")) focusscreen();
    });
}

// A tap or a click on a board cell: the cursor goes there, through the
// arrow keys; on the cursor's own cell it picks the piece up. With a piece
// held, a tap next to it pushes it that way, and one on it puts it down.
function tapcell(cell) {
    const s = tessik.session;
    if (!s || s.ended || !cell) return;
    if (walk) stopwalk();
    const st = s.state();
    if (st.held) {
        const held = s.heldcells();
        const on = (x, y) => held.some((c) => c.x === x && c.y === y);
        if (on(cell.x, cell.y)) return sendkey(keybytes.Enter);
        const ways = pushes.filter((p) => on(cell.x - p.dx, cell.y - p.dy));
        if (ways.length === 0) {
            say("Tap a cell next to the piece you hold to push it that way, or the piece to put it down.");
            return undefined;
        }
        // Beside two sides of the piece at once: the way the cell lies
        // farther from the piece's middle.
        const mx = held.reduce((sum, c) => sum + c.x, 0) / held.length;
        const my = held.reduce((sum, c) => sum + c.y, 0) / held.length;
        ways.sort((a, b) => (b.dx * (cell.x - mx) + b.dy * (cell.y - my)) - (a.dx * (cell.x - mx) + a.dy * (cell.y - my)));
        return sendkey(keybytes[ways[0].key]);
    }
    const dx = cell.x - st.cursorx;
    const dy = cell.y - st.cursory;
    if (dx === 0 && dy === 0) return sendkey(keybytes.Enter);
    const bytes = [];
    for (let i = 0; i < Math.abs(dx); ++i) bytes.push(...keybytes[dx > 0 ? "ArrowRight" : "ArrowLeft"]);
    for (let i = 0; i < Math.abs(dy); ++i) bytes.push(...keybytes[dy > 0 ? "ArrowDown" : "ArrowUp"]);
    return sendkey(bytes);
}

screenel.addEventListener("click", (event) => {
    focusscreen();
    const s = tessik.session;
    const at = screen.cellat(event.clientX, event.clientY);
    if (s && s.core && !s.ended && at) tapcell(s.screencell(at.column, at.row));
});

$("picture").addEventListener("click", (event) => {
    const s = tessik.session;
    const at = picture.pixelat(event.clientX, event.clientY);
    if (s && s.core && !s.ended && at && !walk) tapcell(s.picturecell(at.x, at.y));
});

// The level list, each level with its best known solution once there is one.
function marklevel(name, best) {
    const b = levelbuttons.get(name);
    if (!b) return;
    const solved = best !== null && best !== undefined;
    if (b.dataset.solved === String(solved) && b.dataset.best === String(best ?? "")) return;
    b.dataset.solved = String(solved);
    b.dataset.best = String(best ?? "");
    b.querySelector(".best").textContent = solved ? `\u2713 solved, best ${best} move${best === 1 ? "" : "s"}` : "";
}

async function showlevels() {
    try {
        const levels = await bundledlevels();
        const list = $("levels");
        for (const l of levels) {
            const li = document.createElement("li");
            const b = document.createElement("button");
            b.type = "button";
            b.dataset.level = l.name;
            b.innerHTML = '<span class="name"></span><span class="note"></span><span class="moves"></span><span class="best"></span>';
            b.querySelector(".name").textContent = l.name;
            b.querySelector(".note").textContent = l.note;
            b.querySelector(".moves").textContent = `${l.moves} move${l.moves === 1 ? "" : "s"}`;
            b.addEventListener("click", () => golevel(l.name));
            li.append(b);
            list.append(li);
            levelbuttons.set(l.name, b);
        }
        await markstates();
    } catch (e) {
        $("chooserstatus").textContent = e.message;
    }
}

async function markstates() {
    const states = await levelstates([...levelbuttons.keys()]);
    for (const name of levelbuttons.keys()) marklevel(name, states[name] ? states[name].best : null);
}

// The address names the level: #NAME opens it where it was left.
function addressed() {
    return decodeURIComponent(location.hash.slice(1));
}

function golevel(name) {
    if (addressed() === name) route();
    else location.hash = encodeURIComponent(name);
}

async function route() {
    const name = addressed();
    if (!name) {
        stopwalk();
        await tessik.close();
        showview("chooser");
        markstates().catch(() => {});
        return;
    }
    const s = tessik.session;
    if (s && s.name === name && !s.ended) {
        showview("play");
        return;
    }
    openlevel(() => tessik.resume(name), name);
}

window.addEventListener("hashchange", route);

async function openlevel(how, title) {
    stopwalk();
    opening = { how, title };
    $("level-title").textContent = title;
    showview("play");
    say("");
    shownpicture = "";
    heardbells = 0;
    try {
        await how();
        refresh(tessik.session);
        focusscreen();
        if (tessik.session && !tessik.session.ended && tessik.position() !== null)
            say(touch.matches ? "Tap a cell to move the cursor there, and tap it again to pick up its piece."
                : "Click a cell or use the keyboard; Escape saves and closes.");
    } catch (e) {
        if (e.message === busymessage) {
            $("busytext").textContent = `${title} is open in another tab of this browser. Close it there, then try again.`;
            showview("busy");
            $("retry").focus();
        } else {
            say(e.message, true);
        }
    }
}

$("retry").addEventListener("click", () => {
    if (opening) openlevel(opening.how, opening.title);
});

$("levelfile").addEventListener("change", async (event) => {
    const file = event.target.files[0];
    event.target.value = "";
    if (!file) return;
    const text = new Uint8Array(await file.arrayBuffer());
    const name = file.name.replace(/\.txt$/i, "");
    history.pushState(null, "", `#${encodeURIComponent(name)}`);
    openlevel(() => tessik.openText(name, text), name);
});

$("back").addEventListener("click", () => {
    history.pushState(null, "", location.pathname + location.search);
    route();
});

$("reopen").addEventListener("click", () => {
    const s = tessik.session;
    if (s) openlevel(() => tessik.start(s.name, s.text, s.bundled, true), s.name);
});

// High contrast: the screen's colours all reach WCAG AA; remembered here.
function setcontrast(on) {
    screen.setcontrast(on);
    $("contrast").setAttribute("aria-pressed", String(on));
    document.body.classList.toggle("contrast", on);
}

$("contrast").addEventListener("click", () => {
    const on = $("contrast").getAttribute("aria-pressed") !== "true";
    localStorage.setItem("tessik-contrast", on ? "on" : "off");
    setcontrast(on);
});

// Answer files.
$("download").addEventListener("click", async () => {
    const s = tessik.session;
    if (!s) return;
    try {
        // The stored file is the session's own once what it did is kept.
        await tessik.saved();
        const bytes = await tessik.answerFile(s.name);
        if (!bytes) {
            say(`${s.name} has no answer file yet: explore the level first.`);
            return;
        }
        const a = document.createElement("a");
        a.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
        a.download = `${s.name}.AWR`;
        a.click();
        setTimeout(() => URL.revokeObjectURL(a.href), 10000);
        say(`Downloaded ${s.name}.AWR (${bytes.length} bytes).`);
    } catch (e) {
        say(e.message, true);
    }
});

$("answerfile").addEventListener("change", async (event) => {
    const file = event.target.files[0];
    event.target.value = "";
    const s = tessik.session;
    if (!file || !s) return;
    try {
        await tessik.putAnswerFile(s.name, new Uint8Array(await file.arrayBuffer()));
        shownpicture = "";
        refresh(tessik.session);
        say(`Stored ${file.name} as the answer file of ${s.name}.`);
    } catch (e) {
        say(`${file.name}: ${e.message}; nothing was replaced.`, true);
    }
});

// An answer file that the explorer refuses (say, one kept for an older text
// of a level of your own) is forgotten here, as it would be deleted beside
// the level: the level starts afresh.
$("forget").addEventListener("click", async () => {
    const s = tessik.session;
    if (!s) return;
    if (!window.confirm(`Forget the answer file of ${s.name}? Every position stored for it is lost.`)) return;
    try {
        await tessik.removeAnswerFile(s.name);
        if (tessik.session && tessik.session.ended) await tessik.start(s.name, s.text, s.bundled);
        shownpicture = "";
        refresh(tessik.session);
        say(`The answer file of ${s.name} is forgotten; the level starts afresh.`);
    } catch (e) {
        say(e.message, true);
    }
});

// The solver.
async function solve(options) {
    stopwalk();
    const started = performance.now();
    say("Solving\u2026");
    $("solve").disabled = true;
    try {
        const r = await tessik.solve({
            ...options,
            onProgress: (p) => say(`Solving: ${p.positions.toLocaleString("en")} positions seen, complete to ${p.depth} moves\u2026`),
        });
        const seconds = ((performance.now() - started) / 1000).toFixed(1);
        shownpicture = "";
        refresh(tessik.session);
        say(`Solved in ${r.moves} moves (${r.positions.toLocaleString("en")} positions explored, ${seconds} s). ` +
            "F9 goes to the win; Play solution shows it.");
        focusscreen();
        return r;
    } catch (e) {
        refresh(tessik.session);
        say(e.message, true);
        throw e;
    } finally {
        $("solve").disabled = false;
    }
}

$("solve").addEventListener("click", () => solve({}).catch(() => {}));

// The solution, in step with the explorer.
function stopwalk() {
    if (!walk) return;
    walk.halt();
    walk = null;
    $("walk").hidden = true;
    shownpicture = "";
    relayout();
}

$("playsolution").addEventListener("click", () => {
    const s = tessik.session;
    if (!s || s.ended) return;
    stopwalk();
    const w = s.walk();
    if (!w) {
        say("No solution is known yet: reach the goal, or let Solve find one.");
        return;
    }
    walk = new SolutionWalk(w, s, {
        show: (k, counter) => {
            if (picture.show(w.board(k))) relayout();
            picture.marks([], null);
            $("walkstatus").textContent = counter;
        },
        follow: (text) => say(text),
    });
    $("walk").hidden = false;
    relayout();
    walk.first();
});

$("walk").addEventListener("click", (event) => {
    const action = event.target.closest("button")?.dataset.walk;
    if (!action || !walk) return;
    switch (action) {
    case "start": walk.first(); break;
    case "previous": walk.previous(); break;
    case "next": walk.next(); break;
    case "end": walk.last(); break;
    case "play": walk.play(); break;
    case "close":
        stopwalk();
        refresh(tessik.session);
        focusscreen();
        break;
    }
});

// On the walk's buttons, the viewer's stepping keys: Right and Left a push,
// Home and End, P plays, Escape goes back to the explorer.
$("walk").addEventListener("keydown", (event) => {
    if (!walk || event.ctrlKey || event.altKey || event.metaKey) return;
    const actions = {
        ArrowRight: () => walk.push(1),
        ArrowLeft: () => walk.push(-1),
        Home: () => walk.first(),
        End: () => walk.last(),
        p: () => walk.play(),
        P: () => walk.play(),
        Escape: () => {
            stopwalk();
            refresh(tessik.session);
            focusscreen();
        },
    };
    const act = actions[event.key];
    if (!act) return;
    event.preventDefault();
    act();
});

// Leaving or closing the page saves, as Escape does.
window.addEventListener("pagehide", () => {
    if (tessik.session && tessik.session.core && !tessik.session.ended) tessik.session.end();
});
window.addEventListener("resize", relayout);

async function main() {
    const stored = localStorage.getItem("tessik-contrast");
    setcontrast(stored ? stored === "on" : window.matchMedia("(prefers-contrast: more)").matches);
    // A newer version of the site is taken before anything is opened.
    if (await keepoffline()) return;
    const listed = showlevels();
    if (addressed()) route();
    else showview("chooser");
    await listed;
}

main();
