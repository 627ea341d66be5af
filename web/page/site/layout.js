// The page's layout for the window it is in. From 1280 CSS pixels wide on
// (the stylesheet's wide layout) the screen and the picture stand side by
// side, sized so that the panel, the controls and the key help fit in the
// window's height without scrolling; below that they are stacked, each as
// wide as the page, the picture first. The screen's rows are a whole number
// of pixels high, so that the board's rows join without a line between them.
import { columns, rows } from "./tessik.js";

export const widelayout = 1280;
// Below this the page is on a phone: the picture is scaled to fill the
// width (the stylesheet shows the d-pad there too).
export const phonelayout = 700;

// The screen's text size: most and least pixels.
const largestfont = 22;
const smallestfont = 4;
// A row's height for the text size.
const rowheight = 1.17;

// How wide one character of the screen's font is, for each pixel of the
// font's size.
let advance = null;

function fontadvance(element) {
    if (advance === null) {
        const family = getComputedStyle(element).fontFamily;
        const context = document.createElement("canvas").getContext("2d");
        context.font = `100px ${family}`;
        advance = context.measureText("M".repeat(columns)).width / columns / 100 || 0.6;
    }
    return advance;
}

// The screen's text size and row height (whole pixels) for a width and a
// height it may take.
export function screensize(element, width, height) {
    const a = fontadvance(element);
    let font = Math.min(width / (columns * a), largestfont);
    let row = Math.round(font * rowheight);
    if (row * rows > height) {
        row = Math.max(Math.floor(height / rows), Math.ceil(smallestfont * rowheight));
        font = row / rowheight;
    }
    return { font: Math.max(font, smallestfont), row };
}

function outerheight(element) {
    if (!element || element.hidden) return 0;
    const r = element.getBoundingClientRect();
    const style = getComputedStyle(element);
    return r.height + parseFloat(style.marginTop) + parseFloat(style.marginBottom);
}

// els: {boards, screen, screenbox, terminalcolumn, keys, keyhelp,
// picturebox, below: [what stands under the picture]}; picture: the
// PictureView.
export function layout(els, picture) {
    els.terminalcolumn.style.width = "";
    const view = document.documentElement.clientWidth;
    const wide = view >= widelayout;
    const body = getComputedStyle(document.body);
    const room = view - parseFloat(body.paddingLeft) - parseFloat(body.paddingRight);
    const frame = els.screenbox.offsetWidth - els.screen.offsetWidth;
    const gap = parseFloat(getComputedStyle(els.boards).columnGap) || 0;
    const top = els.boards.getBoundingClientRect().top + window.scrollY;
    // Wide: the screen takes half the room and leaves the height for the
    // key buttons and the help under it.
    const under = wide ? outerheight(els.keys) + outerheight(els.keyhelp) + 24 : 0;
    const screenwidth = (wide ? room / 2 : room) - frame;
    const screenheight = wide ? window.innerHeight - top - under - frame : Infinity;
    const { font, row } = screensize(els.screen, screenwidth, screenheight);
    els.screen.style.setProperty("--screen-font", `${font}px`);
    els.screen.style.setProperty("--screen-row", `${row}px`);
    // The keys and the help under the screen wrap to its width.
    els.terminalcolumn.style.width = wide ? `${els.screenbox.offsetWidth}px` : "";

    // The picture: beside the screen, the room that is left, as high as the
    // window leaves above the panel and the buttons; stacked, the page's
    // width and at most half the window's height (a phone's d-pad stays in
    // view under it).
    const boxframe = els.picturebox.offsetWidth - els.picturebox.clientWidth;
    const below = els.below.reduce((sum, el) => sum + outerheight(el), 0);
    if (wide) {
        const width = room - els.screenbox.offsetWidth - gap - boxframe;
        const height = window.innerHeight - top - below - boxframe - 16;
        picture.setroom(width, Math.max(height, 120));
    } else {
        // On a phone the picture fills the width, as far as the height allows.
        const phone = view < phonelayout;
        picture.setroom(room - boxframe, Math.max(window.innerHeight * (phone ? 0.6 : 0.5), 120), phone);
    }
}
