// The explorer's screen in the page: its 80 x 25 cells exactly as the
// explorer set them (characters and attributes), drawn in rows of a whole
// number of pixels so that the board's rows join without a line, in the
// terminal's 16 colours or in a palette of high contrast, with the
// terminal's cursor, the piece held outlined over the cells, and the cell
// under a click or a tap.
import { columns, rows } from "./tessik.js";

// The terminal's 16 colours: 0-7 as the SGR colours 30-37 number them,
// 8-15 their bold (bright) forms.
const terminalcolours = [
    "#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
    "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff",
];

// The same colours for a high contrast: every foreground light and every
// background dark, so that any character the explorer writes stands out
// from its cell by 5.6:1 at least (WCAG AA asks 4.5:1). The hues stay,
// so that floors and pieces keep their meaning.
const contrastforegrounds = [
    "#000000", "#ff8c8c", "#7dff7d", "#ffd27a", "#8cb4ff", "#ff9cff", "#5ee6e6", "#d4d4d4",
    "#b4b4b4", "#ffb4b4", "#b4ffb4", "#ffff78", "#c8d2ff", "#ffc8ff", "#b4ffff", "#ffffff",
];
const contrastbackgrounds = ["#000000", "#4a0000", "#003c00", "#3c2800", "#00005a", "#3c003c", "#003a3a", "#303030"];

function escapehtml(s) {
    return s.replace(/[&<>]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;" })[c]);
}

// The outline of a set of cells as an SVG path of the squares' sides: a
// side is drawn where the neighbour across it is not in the set. Cell (0,
// 0) has its corner at origin, and a side is scale long.
export function outlinepath(cells, { x: ox, y: oy } = { x: 0, y: 0 }, scale = 1) {
    const inside = new Set(cells.map((c) => `${c.x},${c.y}`));
    const has = (x, y) => inside.has(`${x},${y}`);
    let d = "";
    for (const { x, y } of cells) {
        const left = ox + x * scale;
        const top = oy + y * scale;
        if (!has(x, y - 1)) d += `M${left} ${top}h${scale}`;
        if (!has(x + 1, y)) d += `M${left + scale} ${top}v${scale}`;
        if (!has(x, y + 1)) d += `M${left} ${top + scale}h${scale}`;
        if (!has(x - 1, y)) d += `M${left} ${top}v${scale}`;
    }
    return d;
}

// Two strokes, a dark one under a light one, so that the outline shows on
// every colour; and a thinner dashed one for a cursor.
// A hint's move (a path) goes over them in a colour of its own.
export function drawoutline(svg, d, cursor = "", hint = "") {
    let marks = d ? `<path class="halo" d="${d}"/><path class="line" d="${d}"/>` : "";
    if (cursor) marks += `<path class="cursorhalo" d="${cursor}"/><path class="cursorline" d="${cursor}"/>`;
    if (hint) marks += `<path class="hinthalo" d="${hint}"/><path class="hintline" d="${hint}"/>`;
    svg.innerHTML = marks;
}

export class ScreenView {
    constructor(element, mark) {
        this.element = element;
        this.mark = mark;
        this.contrast = false;
        this.last = null;
        mark.setAttribute("viewBox", `0 0 ${columns} ${rows}`);
        mark.setAttribute("preserveAspectRatio", "none");
    }

    setcontrast(on) {
        this.contrast = on;
        if (this.last) this.draw(...this.last);
    }

    foreground(a) {
        return (this.contrast ? contrastforegrounds : terminalcolours)[a & 15];
    }

    background(a) {
        return (this.contrast ? contrastbackgrounds : terminalcolours)[(a >> 4) & 7];
    }

    // screen: {text, attr} as tessik.screen() gives it; cursor {row,
    // column} or null; held: the held piece's cells on the screen, [{x, y}]
    // as screen columns and rows.
    draw(screen, cursor, held) {
        this.last = [screen, cursor, held];
        const { text, attr } = screen;
        let html = "";
        for (let r = 0; r < rows; ++r) {
            html += '<div class="row">';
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
                const style = `color:${this.foreground(a)};background:${this.background(a)}`;
                const cls = classes.length ? ` class="${classes.join(" ")}"` : "";
                html += `<span style="${style}"${cls}>${escapehtml(text[r].slice(c, end))}</span>`;
                c = end;
            }
            html += "</div>";
        }
        this.element.innerHTML = html;
        drawoutline(this.mark, outlinepath(held));
    }

    // The screen's column and row (from 0) under a point of the window, or
    // null outside the screen.
    cellat(clientx, clienty) {
        const r = this.element.getBoundingClientRect();
        const column = Math.floor(((clientx - r.left) / r.width) * columns);
        const row = Math.floor(((clienty - r.top) / r.height) * rows);
        if (column < 0 || row < 0 || column >= columns || row >= rows) return null;
        return { column, row };
    }
}
