// The page's picture of the board: the board alone, as `tessview --board`
// draws it, on a canvas scaled to fit its box (by a whole number where the
// box allows, with no smoothing), the piece held or the cursor's cell
// outlined over it, the pixel under a click or a tap, and in its place,
// where the viewer cannot draw the board, why.
import { nopicture } from "./tessik.js";
import { drawoutline, outlinepath } from "./screen.js";

// The viewer's palette, colour numbers 0-15.
const viewercolours = [
    [0x00, 0x00, 0x00], [0x00, 0x00, 0xaa], [0x00, 0xaa, 0x00], [0x00, 0xaa, 0xaa],
    [0xaa, 0x00, 0x00], [0xaa, 0x00, 0xaa], [0xaa, 0x55, 0x00], [0xaa, 0xaa, 0xaa],
    [0x55, 0x55, 0x55], [0x55, 0x55, 0xff], [0x55, 0xff, 0x55], [0x55, 0xff, 0xff],
    [0xff, 0x55, 0x55], [0xff, 0x55, 0xff], [0xff, 0xff, 0x55], [0xff, 0xff, 0xff],
];

// Most a pixel of the picture is blown up to: beyond it the board only
// takes room from the panel.
const largestscale = 4;

// Why there is no picture, in the page's words.
export function whynopicture(p) {
    switch (p.why) {
    case nopicture.toolarge:
        return `No picture: the picture draws boards of up to 22 \u00d7 22 cells, and this level is ${p.columns} \u00d7 ${p.rows}.`;
    case nopicture.nocells:
        return "No picture: this level has no cells to draw.";
    default:
        return "No picture: the explorer shows no board.";
    }
}

// A move drawn as its first cell outlined, an arrow to its last, and that
// cell outlined too: the piece under the first goes to the second.
export function movepath({ from, to }, origin, size) {
    const middle = (c) => ({ x: origin.x + (c.x + 0.5) * size, y: origin.y + (c.y + 0.5) * size });
    const inset = (c) => {
        const left = origin.x + c.x * size + 1;
        const top = origin.y + c.y * size + 1;
        const side = size - 2;
        return `M${left} ${top}h${side}v${side}h${-side}Z`;
    };
    const a = middle(from);
    const b = middle(to);
    let d = inset(from);
    if (from.x !== to.x || from.y !== to.y) {
        d += inset(to);
        const length = Math.hypot(b.x - a.x, b.y - a.y);
        const ux = (b.x - a.x) / length;
        const uy = (b.y - a.y) / length;
        const head = Math.min(size * 0.4, length / 2);
        const tip = { x: b.x - ux * size * 0.2, y: b.y - uy * size * 0.2 };
        d += `M${a.x} ${a.y}L${tip.x} ${tip.y}`;
        d += `M${tip.x - ux * head - uy * head * 0.6} ${tip.y - uy * head + ux * head * 0.6}L${tip.x} ${tip.y}`;
        d += `L${tip.x - ux * head + uy * head * 0.6} ${tip.y - uy * head - ux * head * 0.6}`;
    }
    return d;
}

export class PictureView {
    constructor({ box, canvas, mark, message }) {
        this.box = box;
        this.canvas = canvas;
        this.context = canvas.getContext("2d");
        this.mark = mark;
        this.message = message;
        this.picture = null;
        this.room = { width: 0, height: 0 };
        this.scale = 1;
    }

    // picture: what tessik's boardpicture() gives. True when the picture's
    // box changed its size.
    show(picture) {
        this.picture = picture;
        const drawn = Boolean(picture && picture.pixels);
        const resized = drawn === this.canvas.hidden;
        this.canvas.hidden = !drawn;
        this.mark.hidden = !drawn;
        this.message.hidden = drawn;
        if (!drawn) {
            const why = picture ? whynopicture(picture) : "";
            const changed = resized || this.message.textContent !== why;
            this.message.textContent = why;
            this.box.classList.add("empty");
            return changed;
        }
        this.box.classList.remove("empty");
        const { width, height, pixels } = picture;
        const sized = this.canvas.width !== width || this.canvas.height !== height;
        if (sized) {
            this.canvas.width = width;
            this.canvas.height = height;
            this.mark.setAttribute("viewBox", `0 0 ${width} ${height}`);
        }
        const image = this.context.createImageData(width, height);
        const d = image.data;
        for (let i = 0, j = 0; i < pixels.length; ++i, j += 4) {
            const rgb = viewercolours[pixels[i] & 15];
            d[j] = rgb[0];
            d[j + 1] = rgb[1];
            d[j + 2] = rgb[2];
            d[j + 3] = 255;
        }
        this.context.putImageData(image, 0, 0);
        if (sized) this.fit();
        return resized || sized;
    }

    // Over the picture: the held piece's outline (held, [{x, y}] cells of
    // the board), or the cursor's cell ({x, y}, or null) while none is held,
    // since the picture itself shows no cursor.
    // move: a hint's move ({from, to}, cells) to draw over them, or null.
    marks(held, cursor, move = null) {
        const p = this.picture;
        if (!p || !p.pixels) return;
        const origin = { x: p.cellx, y: p.celly };
        const at = !held.length && cursor ? outlinepath([cursor], origin, p.cellsize) : "";
        drawoutline(this.mark, outlinepath(held, origin, p.cellsize), at, move ? movepath(move, origin, p.cellsize) : "");
    }

    // The room the layout gives the picture, in CSS pixels; fill: scaled to
    // fill it, else by a whole number where one fits.
    setroom(width, height, fill = false) {
        this.room = { width: Math.max(0, width), height: Math.max(0, height), fill };
        this.fit();
    }

    fit() {
        const p = this.picture;
        if (!p || !p.pixels) return;
        const fits = Math.min(this.room.width / p.width, this.room.height / p.height, largestscale);
        this.scale = this.room.fill || fits < 1 ? Math.max(fits, 0.1) : Math.floor(fits);
        const w = Math.floor(p.width * this.scale);
        const h = Math.floor(p.height * this.scale);
        for (const el of [this.canvas, this.mark]) {
            el.style.width = `${w}px`;
            el.style.height = `${h}px`;
        }
    }

    // The picture's pixel under a point of the window, or null.
    pixelat(clientx, clienty) {
        if (!this.picture || !this.picture.pixels) return null;
        const r = this.canvas.getBoundingClientRect();
        const x = Math.floor(((clientx - r.left) / r.width) * this.picture.width);
        const y = Math.floor(((clienty - r.top) / r.height) * this.picture.height);
        if (x < 0 || y < 0 || x >= this.picture.width || y >= this.picture.height) return null;
        return { x, y };
    }
}
