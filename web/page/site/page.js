// The page around the explorer: the list of levels, the screen drawn from
// the explorer's cells, the keyboard as a terminal sends it, the viewer's
// picture beside it, the answer file's buttons, the solver and the
// solution's walk. Every rule is the compiled explorer's; this file only
// carries keys in and cells and pixels out.
import { tessik, bundledlevels, columns, rows, picturewidth, pictureheight, busymessage } from "./tessik.js";

window.tessik = {
    open: (name) => tessik.open(name),
    openText: (name, text) => tessik.openText(name, text),
    keys: (bytes) => tessik.keys(bytes),
    screen: () => tessik.screen(),
    position: () => tessik.position(),
    picture: () => tessik.picture(),
    answerFile: (name) => tessik.answerFile(name),
    putAnswerFile: (name, bytes) => tessik.putAnswerFile(name, bytes),
    removeAnswerFile: (name) => tessik.removeAnswerFile(name),
    solve: (options = {}) => solve(options),
    close: () => tessik.close(),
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

// The terminal's 16 colours: 0-7 as the SGR colours 30-37 number them,
// 8-15 their bold (bright) forms.
const termcolours = [
    "#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
    "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff",
];

// The viewer's palette, colour numbers 0-15.
const viewercolours = [
    [0x00, 0x00, 0x00], [0x00, 0x00, 0xaa], [0x00, 0xaa, 0x00], [0x00, 0xaa, 0xaa],
    [0xaa, 0x00, 0x00], [0xaa, 0x00, 0xaa], [0xaa, 0x55, 0x00], [0xaa, 0xaa, 0xaa],
    [0x55, 0x55, 0x55], [0x55, 0x55, 0xff], [0x55, 0xff, 0x55], [0x55, 0xff, 0xff],
    [0xff, 0x55, 0x55], [0xff, 0x55, 0xff], [0xff, 0xff, 0x55], [0xff, 0xff, 0xff],
];

const $ = (id) => document.getElementById(id);
const screenel = $("screen");
const canvas = $("picture");
const context = canvas.getContext("2d");
const image = context.createImageData(picturewidth, pictureheight);

let shownboard = -1;  // the board changes that the picture shows
let heardbells = 0;   // the bells that the screen has flashed for
let walk = null;      // the solution being watched
let walkstep = 0;
let walktimer = null;
const walkdelay = 250;  // milliseconds a push, as the viewer plays it

function say(text, error = false) {
    const el = $("status");
    el.textContent = text;
    el.classList.toggle("error", error);
}

function escapehtml(s) {
    return s.replace(/[&<>]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;" })[c]);
}

function drawscreen(session) {
    const { text, attr } = session.screen();
    const cursor = session.ended ? null : session.cursor();
    let html = "";
    for (let r = 0; r < rows; ++r) {
        let c = 0;
        while (c < columns) {
            const a = attr[r][c];
            const atcursor = cursor && cursor.row === r && cursor.column === c;
            let end = c + 1;
            if (!atcursor)
                while (end < columns && attr[r][end] === a && !(cursor && cursor.row === r && cursor.column === end)) ++end;
            const classes = [];
            if (a & 0x80) classes.push("blink");
            if (atcursor) classes.push("cursor");
            const style = `color:${termcolours[a & 15]};background:${termcolours[(a >> 4) & 7]}`;
            const cls = classes.length ? ` class="${classes.join(" ")}"` : "";
            html += `<span style="${style}"${cls}>${escapehtml(text[r].slice(c, end))}</span>`;
            c = end;
        }
        if (r + 1 < rows) html += "\n";
    }
    screenel.innerHTML = html;
}

function drawpicture(pixels) {
    const d = image.data;
    if (!pixels) {
        d.fill(0);
        for (let i = 3; i < d.length; i += 4) d[i] = 255;
    } else {
        for (let i = 0, j = 0; i < pixels.length; ++i, j += 4) {
            const rgb = viewercolours[pixels[i] & 15];
            d[j] = rgb[0];
            d[j + 1] = rgb[1];
            d[j + 2] = rgb[2];
            d[j + 3] = 255;
        }
    }
    context.putImageData(image, 0, 0);
}

// A whole-number scale that fits beside the screen, at least 1.
function scalepicture() {
    if ($("play").hidden) return;
    const room = document.body.clientWidth - screenel.offsetWidth - 60;
    const k = Math.max(1, Math.floor(room / picturewidth));
    canvas.style.width = `${picturewidth * k}px`;
    canvas.style.height = `${pictureheight * k}px`;
}

function refresh(session) {
    if (!session) return;
    // A session opened by a script shows as one opened from the list.
    if ($("play").hidden || $("level-title").textContent !== session.name) {
        $("chooser").hidden = true;
        $("play").hidden = false;
        $("level-title").textContent = session.name;
    }
    drawscreen(session);
    scalepicture();
    // The bell is seen: the screen's frame flashes.
    if (session.bells !== heardbells) {
        heardbells = session.bells;
        screenel.classList.remove("bell");
        void screenel.offsetWidth;
        screenel.classList.add("bell");
    }
    if (!walk && session.boardchanges() !== shownboard) {
        shownboard = session.boardchanges();
        drawpicture(session.picture());
    }
    const ended = session.ended;
    $("reopen").hidden = !ended;
    // The explorer's fatal stop shows its message and waits for a key.
    const damaged = session.screen().text.some((row) => row.includes("Damaged answer file"));
    if (!ended && session.screen().text.some((row) => row.includes("bring forth ye debugger!!"))) {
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

// Keys: from the keyboard on the screen, and from the buttons.
function sendkey(bytes) {
    const s = tessik.session;
    if (!s || s.ended) return;
    s.keys(bytes).catch((e) => say(e.message, true));
}

function keyname(event) {
    if (event.key === "F9" && event.shiftKey) return "Shift+F9";
    return event.key;
}

screenel.addEventListener("keydown", (event) => {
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
});
screenel.addEventListener("click", () => screenel.focus());

for (const [key, label] of keybuttons) {
    const b = document.createElement("button");
    b.type = "button";
    b.textContent = label;
    b.title = key;
    b.addEventListener("click", () => {
        sendkey(keybytes[key]);
        screenel.focus();
    });
    $("keys").append(b);
}

// The level list.
async function showlevels() {
    try {
        const levels = await bundledlevels();
        const list = $("levels");
        for (const l of levels) {
            const li = document.createElement("li");
            const b = document.createElement("button");
            b.type = "button";
            b.dataset.level = l.name;
            b.innerHTML = `<span class="name"></span><span class="note"></span><span class="moves"></span>`;
            b.querySelector(".name").textContent = l.name;
            b.querySelector(".note").textContent = l.note;
            b.querySelector(".moves").textContent = `${l.moves} move${l.moves === 1 ? "" : "s"}`;
            b.addEventListener("click", () => openlevel(() => tessik.open(l.name), l.name));
            li.append(b);
            list.append(li);
        }
    } catch (e) {
        say(e.message, true);
    }
}

async function openlevel(opening, title) {
    stopwalk();
    $("chooser").hidden = true;
    $("play").hidden = false;
    $("level-title").textContent = title;
    say("");
    shownboard = -1;
    heardbells = 0;
    scalepicture();
    try {
        await opening();
        refresh(tessik.session);
        screenel.focus();
        if (tessik.session && !tessik.session.ended && tessik.position() !== null)
            say("Click the screen and play with the keyboard; Escape saves and ends.");
    } catch (e) {
        say(e.message === busymessage ? `${title}: the level is open in another tab; it is left alone here.` : e.message, true);
    }
}

$("levelfile").addEventListener("change", async (event) => {
    const file = event.target.files[0];
    event.target.value = "";
    if (!file) return;
    const text = new Uint8Array(await file.arrayBuffer());
    const name = file.name.replace(/\.txt$/i, "");
    openlevel(() => tessik.openText(name, text), name);
});

$("back").addEventListener("click", async () => {
    stopwalk();
    await tessik.close();
    $("play").hidden = true;
    $("chooser").hidden = false;
});

$("reopen").addEventListener("click", () => {
    const s = tessik.session;
    if (s) openlevel(() => tessik.start(s.name, s.text, s.bundled), s.name);
});

// Answer files.
$("download").addEventListener("click", async () => {
    const s = tessik.session;
    if (!s) return;
    try {
        // The stored file is the session's own once it is saved.
        const bytes = await tessik.underlock(s.name, () => tessik.answerFile(s.name));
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
        shownboard = -1;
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
        shownboard = -1;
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
        shownboard = -1;
        refresh(tessik.session);
        say(`Solved in ${r.moves} moves (${r.positions.toLocaleString("en")} positions explored, ${seconds} s). ` +
            "F9 goes to the win; Play solution shows it.");
        screenel.focus();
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

// Watching the solution, a push at a time.
function showstep() {
    drawpicture(walk.picture(walkstep));
    $("walkstatus").textContent = `Move ${walk.move(walkstep)} of ${walk.moves}`;
}

function stopwalk() {
    clearInterval(walktimer);
    walktimer = null;
    walk = null;
    $("walk").hidden = true;
}

function playwalk() {
    if (walktimer) {
        clearInterval(walktimer);
        walktimer = null;
        return;
    }
    if (walkstep === walk.steps - 1) walkstep = 0;
    showstep();
    walktimer = setInterval(() => {
        if (walkstep < walk.steps - 1) {
            ++walkstep;
            showstep();
        }
        if (walkstep === walk.steps - 1) {
            clearInterval(walktimer);
            walktimer = null;
        }
    }, walkdelay);
}

$("playsolution").addEventListener("click", () => {
    const s = tessik.session;
    if (!s) return;
    stopwalk();
    walk = s.walk();
    if (!walk) {
        say("No solution is known yet: reach the goal, or let Solve find one.");
        return;
    }
    walkstep = 0;
    $("walk").hidden = false;
    showstep();
    say(`The shortest known solution: ${walk.moves} moves, ${walk.steps - 1} pushes.`);
});

$("walk").addEventListener("click", (event) => {
    const action = event.target.closest("button")?.dataset.walk;
    if (!action || !walk) return;
    if (action !== "play" && walktimer) {
        clearInterval(walktimer);
        walktimer = null;
    }
    switch (action) {
    case "start": walkstep = 0; break;
    case "previous": walkstep = Math.max(walkstep - 1, 0); break;
    case "next": walkstep = Math.min(walkstep + 1, walk.steps - 1); break;
    case "end": walkstep = walk.steps - 1; break;
    case "play": playwalk(); return;
    case "close":
        stopwalk();
        shownboard = -1;
        refresh(tessik.session);
        screenel.focus();
        return;
    }
    showstep();
});

// Leaving or closing the page saves, as Escape does.
window.addEventListener("pagehide", () => {
    if (tessik.session && !tessik.session.ended) tessik.session.end();
});
window.addEventListener("resize", scalepicture);

drawpicture(null);
showlevels();
