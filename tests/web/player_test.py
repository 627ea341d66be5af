#!/usr/bin/python3
"""The web page for players in headless Chromium, held against the native
programs of the same tree: the page's panel of the position (tessik.status()
and the figures it shows) after picks, drops and wins, the solved levels
marked in the list, the board picture against tessview --board, the panel's
buttons against the explorer's keys, the reason in place of a picture that
cannot be drawn; the layout's boxes at 1400 x 857, 1920 x 1080 and a phone's
390 x 844; clicks and taps on cells against the arrow keys; the solution
played in step with the explorer; the answer file kept after a drop through
a killed browser, the position resumed, the address that names the level,
the page opened as a file, a second tab; and the site kept by its service
worker for use without a network, and taken at the next visit when it
changes; the hint against tessolve --hint, and keys answered while it is
worked out.

    player_test.py GROUP        status, layout, taps, walk, resume, offline or hint

The environment is browser_test.py's."""

import base64
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from selenium.common.exceptions import WebDriverException
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys as SeleniumKeys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from browser_test import (PALETTE, SITE, SKIPPED, Backspace, Browser, Down, Enter, Escape, F, Home,  # noqa: E402
                          Left, Native, Right, Site, Up, WebCase, WebError, bymoves, keys, solutionkeys)
from chromium import chromium, pngpixels  # noqa: E402

# The keys of the picture's panel and of the d-pad, by the key each sends.
PANELKEYS = {"Home": Home, "Backspace": Backspace, "F6": F(6), "F7": F(7), "F8": F(8), "F9": F(9), "F10": F(10),
             "Escape": Escape}

# The viewer's palette for a script in the page.
PALETTEJS = json.dumps([list(colour) for colour in PALETTE])


def waitfor(check, what, tries=600, pause=0.05):
    """check() until it is true; its last value, or AssertionError naming what was waited for."""
    for _ in range(tries):
        value = check()
        if value:
            return value
        time.sleep(pause)
    raise AssertionError("never came: " + what)


def panelfigures(screen):
    """What the explorer's own panel says: the position, the moves, whether it is won, and the cursor's square."""
    figures = {"position": None, "moves": None, "won": False, "square": None}
    for row in screen["text"]:
        panel = row[49:]
        if panel.startswith("Moves: "):
            figures["moves"] = int(panel[7:].split()[0])
        if panel.startswith("Position in mem: #"):
            figures["position"] = int(panel[18:].split()[0])
        if panel.startswith("YOU HAVE WON!"):
            figures["won"] = True
    last = screen["text"][24][49:].strip()
    if last.startswith("("):
        figures["square"] = last[1:-1]
    return figures


def squarecell(square):
    """A square as the panel writes it, "C4", as the cell (2, 3)."""
    letter_ = square[0]
    x = ord(letter_) - ord("A") if letter_ <= "Z" else ord(letter_) - ord("a") + 26
    return x, int(square[1:]) - 1


def cellglyph(screen, x, y):
    """The character of board cell (x, y) on the screen."""
    return screen["text"][1 + y][2 + x]


class PlayerCase(WebCase):
    def status(self):
        return self.browser.call("return tessik.status();")

    def facts(self):
        d = self.browser.driver
        return {k: d.find_element(By.ID, "fact-" + k).get_attribute("textContent")
                for k in ("position", "moves", "best", "held")}

    def viewport(self, width, height, phone=False):
        """The page's viewport made WIDTH x HEIGHT CSS pixels; a phone's has touch."""
        d = self.browser.driver
        d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 3 if phone else 1, "mobile": phone})
        d.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": phone, "maxTouchPoints": 5 if phone else 1})
        d.execute_script("window.dispatchEvent(new Event('resize'));")

    def plainviewport(self):
        d = self.browser.driver
        d.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        d.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})
        d.execute_script("window.dispatchEvent(new Event('resize'));")


class Status(PlayerCase):
    def test_status_after_picks_drops_and_a_win(self):
        b, n = self.browser, self.native
        for level in ("02doorway", "09ankh"):
            with self.subTest(level=level):
                win = solutionkeys(n, level)
                self.startlevel(level)
                sofar = []
                for chunk in bymoves(win):
                    sofar += chunk
                    b.keys(chunk)
                    status = self.status()
                    held = b.picked()
                    # tessex at the end of its keys puts a held piece back, so
                    # the native screen is that of the keys before the pick.
                    screen, _, _ = n.tessex(level, sofar[:-1] if held else sofar)
                    figures = panelfigures(screen)
                    self.assertEqual(status["level"], level)
                    self.assertEqual(status["position"], figures["position"])
                    self.assertEqual(status["moves"], figures["moves"])
                    self.assertEqual(status["won"], figures["won"])
                    if not status["won"]:
                        self.assertIsNone(status["best"], "a best known solution before the first win")
                        self.assertEqual(self.facts()["best"], "none known yet")
                    if held:
                        # The piece under the cursor, which the pick put on its anchor.
                        x, y = squarecell(panelfigures(b.screen())["square"])
                        self.assertEqual(status["picked"], cellglyph(b.screen(), x, y))
                        self.assertEqual(self.facts()["held"], "piece " + status["picked"])
                    else:
                        self.assertIsNone(status["picked"])
                        self.assertEqual(self.facts()["held"], "nothing")
                    self.assertEqual(self.facts()["position"], f"#{status['position']}")
                    self.assertEqual(self.facts()["moves"], f"{status['moves']} from the start")
                # The win: the position is won, the best known is its moves, and the page says so.
                run = n.tessolve(level, "--dry-run")
                moves = int(run.stdout.split(b"Solution: ")[1].split()[0])
                status = self.status()
                self.assertTrue(status["won"])
                self.assertEqual(status["best"], status["moves"])
                self.assertEqual(status["best"], moves)
                self.assertEqual(self.facts()["best"], f"{moves} moves")
                self.assertFalse(b.driver.find_element(By.ID, "won").get_attribute("hidden"))
                # Home: the start is not won, and the best known stays.
                b.keys(Home)
                status = self.status()
                self.assertEqual((status["position"], status["moves"], status["won"], status["best"]),
                                 (0, 0, False, moves))
                self.assertTrue(b.driver.find_element(By.ID, "won").get_attribute("hidden"))
                b.end()

    def test_the_figures_are_a_live_region(self):
        b = self.browser
        self.startlevel("01first")
        facts = b.driver.find_element(By.ID, "facts")
        self.assertEqual(facts.get_attribute("aria-live"), "polite")
        b.keys(keys(Down, Right, Enter))
        self.assertIn("piece @", facts.get_attribute("textContent"))
        b.end()

    def test_the_list_marks_solved_levels(self):
        b, n = self.browser, self.native
        self.startlevel("02doorway")
        b.removeanswers("05gates")
        b.keys(solutionkeys(n, "02doorway"))
        best = self.status()["best"]
        self.assertIsNotNone(best)
        b.end()
        b.load()
        d = b.driver

        def button(level):
            return d.find_element(By.CSS_SELECTOR, f"[data-level='{level}']")

        waitfor(lambda: button("02doorway").get_attribute("data-solved") == "true", "02doorway marked solved")
        self.assertIn(f"best {best} moves", button("02doorway").text)
        self.assertNotEqual(button("05gates").get_attribute("data-solved"), "true")
        # An answer file put in for a level marks it too, with its solution's moves.
        run = n.tessolve("05gates")
        self.assertEqual(run.returncode, 0, run.stderr)
        b.putanswers("05gates", n.answers("05gates"))
        b.load()
        waitfor(lambda: button("05gates").get_attribute("data-solved") == "true", "05gates marked solved")
        self.assertIn("best 3 moves", button("05gates").text)
        # Forgotten, it is not solved any more.
        b.removeanswers("05gates")
        b.load()
        waitfor(lambda: button("02doorway").get_attribute("data-solved") == "true", "the list marked")
        self.assertNotEqual(button("05gates").get_attribute("data-solved"), "true")

    def test_the_held_piece_is_outlined(self):
        b = self.browser
        self.startlevel("02doorway")
        d = b.driver

        def outlines():
            return [d.execute_script(f"return document.querySelectorAll('#{svg} path.line').length ? "
                                     f"document.querySelector('#{svg} path.line').getAttribute('d') : ''")
                    for svg in ("screenmark", "picturemark")]

        def cursor():
            return d.execute_script("const p = document.querySelector('#picturemark path.cursorline');"
                                    "return p ? p.getAttribute('d') : '';")

        # With no piece held the picture shows the cursor's cell, as the screen does.
        self.assertEqual(outlines(), ["", ""])
        b.keys(keys(Down, Right))
        p = b.call("return (await import('./tessik.js')).tessik.session.boardpicture();")
        self.assertEqual(cursor().count("M"), 4)
        self.assertTrue(cursor().startswith(f"M{p['cellx'] + p['cellsize']} {p['celly'] + p['cellsize']}h"))
        b.keys(Enter)
        self.assertEqual(cursor(), "", "the held piece's outline in place of the cursor's")
        screen, picture = outlines()
        # The @ piece of 02doorway is 2 x 2: eight sides of a cell each.
        self.assertEqual(screen.count("M"), 8)
        self.assertEqual(picture.count("M"), 8)
        cells = b.call("return (await import('./tessik.js')).tessik.session.heldcells();")
        self.assertEqual(sorted((c["x"], c["y"]) for c in cells), [(1, 1), (1, 2), (2, 1), (2, 2)])
        b.keys(Escape)
        self.assertEqual(outlines(), ["", ""])
        self.assertEqual(cursor().count("M"), 4)
        b.end()


def boardpicture(native, level, position):
    """tessview --png --board --position N: the width, height and colour numbers."""
    out = os.path.join(native.dir, "board.png")
    run = subprocess.run([os.environ["TESSVIEW"], "--png", out, "--board", "--position", str(position), level],
                         cwd=native.dir, env=native.env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    assert run.returncode == 0, run.stdout + run.stderr
    with open(out, "rb") as f:
        width, height, rgb, _ = pngpixels(f.read())
    return width, height, bytes(PALETTE.index(tuple(rgb[i:i + 3])) for i in range(0, len(rgb), 3))


class Pictures(PlayerCase):
    def webboard(self):
        p = self.browser.call("const p = (await import('./tessik.js')).tessik.session.boardpicture();"
                              "return {width: p.width, height: p.height, why: p.why, pixels: tobase64(p.pixels)};")
        return p["width"], p["height"], base64.b64decode(p["pixels"]) if p["pixels"] else None

    def shown(self):
        """The pixels of the page's canvas as colour numbers."""
        return self.browser.call("""
            const c = document.getElementById('picture');
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            const out = new Uint8Array(c.width * c.height);
            const palette = %s;
            for (let i = 0; i < out.length; ++i)
                out[i] = palette.findIndex((p) => p[0] === d[4 * i] && p[1] === d[4 * i + 1] && p[2] === d[4 * i + 2]);
            return {width: c.width, height: c.height, pixels: tobase64(out)};""" % PALETTEJS)

    def test_the_board_picture_is_tessviews(self):
        b, n = self.browser, self.native
        for level in ("05gates", "14sliders", "21goo"):
            with self.subTest(level=level):
                chunks = bymoves(solutionkeys(n, level)) + [keys(Home), keys(F(9))]
                self.startlevel(level)
                for i, sofar in self.settled(chunks):
                    position = b.position()
                    n.tessex(level, sofar + Escape)
                    native = boardpicture(n, level, position)
                    self.assertEqual(self.webboard(), native, f"{level} after chunk {i + 1}: position {position}")
                    shown = self.shown()
                    self.assertEqual((shown["width"], shown["height"], base64.b64decode(shown["pixels"])), native,
                                     f"{level} after chunk {i + 1}: the canvas")
                b.end()

    def test_no_viewer_panel_on_the_page(self):
        b = self.browser
        self.startlevel("18box")
        text = b.driver.find_element(By.TAG_NAME, "body").text
        for word in ("NAMELESS", "PLAYER 1", "Best: 99 moves", "RESET BOARD", "SCOREBOARD"):
            self.assertNotIn(word, text)
        width, height, _ = self.webboard()
        self.assertLess(width, 640)
        self.assertLess(height, 480)
        b.end()

    def test_the_panel_buttons_are_the_explorers_keys(self):
        b, n = self.browser, self.native
        level = "05gates"
        start = keys(Down, Right, Enter, Right, Right, Down, Enter)
        sent = list(start)
        self.startlevel(level)
        b.keys(start)
        for key in ("F6", "F7", "Home", "F6", "Backspace", "F8", "F9", "F10"):
            with self.subTest(button=key):
                b.driver.find_element(By.CSS_SELECTOR, f"#panelbuttons [data-key='{key}']").click()
                b.keys([])
                sent += PANELKEYS[key]
                screen, _, _ = n.tessex(level, sent)
                self.assertSameScreen(b.screen(), screen, f"after the button of {key}")
        # Escape with a piece held puts it back; without, it saves and closes.
        pick = keys(Home, *[Up] * 5, *[Left] * 5, Down, Right, Enter)
        b.keys(pick)
        escape = b.driver.find_element(By.ID, "escape")
        self.assertEqual(escape.text, "Put back")
        escape.click()
        b.keys([])
        self.assertFalse(b.picked())
        self.assertEqual(escape.text, "Save and close")
        escape.click()
        waitfor(lambda: b.call("return tessik.position();") is None, "the session closed")
        _, native, _ = n.tessex(level, sent + pick + keys(Escape, Escape))
        self.assertEqual(b.answers(level), native)

    def test_a_level_the_picture_cannot_draw_says_why(self):
        b = self.browser
        wide = b"#" * 30 + b"\n#@" + b" " * 26 + b".#\n" + b"#" * 30 + b"\n!\n"
        cases = [("wide", wide, "up to 22 \u00d7 22 cells, and this level is 30 \u00d7 3"),
                 ("nocells", b"!\n", "this level has no cells to draw"),
                 ("toolarge", (b"#" * 60 + b"\n") * 3 + b"!\n", "the explorer shows no board")]
        for name, text, says in cases:
            with self.subTest(level=name):
                b.end()
                b.removeanswers(name)
                b.call("return tessik.openText(args[0], args[1]);", name, text.decode("latin-1"))
                message = b.driver.find_element(By.ID, "nopicture")
                waitfor(lambda: message.is_displayed(), "the reason in the picture's place")
                self.assertIn(says, message.text)
                self.assertTrue(message.text.startswith("No picture: "))
                self.assertFalse(b.driver.find_element(By.ID, "picture").is_displayed())
                if b.position() is not None:
                    b.end()
        # Random bytes: whatever the explorer makes of them, the page says why when there is no picture.
        rng = random.Random(int(os.environ.get("TESS_TEST_SEED", "2027")))
        for i in range(4):
            text = bytes(rng.randrange(256) for _ in range(600))
            b.end()
            b.removeanswers(f"random{i}")
            b.call("return tessik.openText(args[0], args[1]);", f"random{i}", text.decode("latin-1"))
            canvas = b.driver.find_element(By.ID, "picture")
            message = b.driver.find_element(By.ID, "nopicture")
            self.assertNotEqual(canvas.is_displayed(), message.is_displayed(), "a picture or the reason")
            if message.is_displayed():
                self.assertTrue(message.text.startswith("No picture: "), message.text)
        b.end()


# The boxes of the page that the layout places, and what the window shows.
BOXES = """
const box = (el) => { if (!el || el.offsetParent === null) return null; const r = el.getBoundingClientRect();
  return {left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height}; };
const q = (s) => document.querySelector(s);
return {screen: box(q('.screenbox')), picture: box(q('.picturebox')), panel: box(q('#panel')),
        panelbuttons: box(q('#panelbuttons')), actions: box(q('.actions')), keys: box(q('#keys')),
        keyhelp: box(q('#keyhelp')), dpad: box(q('#dpad')), facts: box(q('#facts')),
        width: innerWidth, height: innerHeight, scrollwidth: document.documentElement.scrollWidth};
"""

# The screen's rows and the cells in them: their heights and tops.
ROWS = """
return Array.from(document.querySelectorAll('#screen .row'), (row) => {
  const r = row.getBoundingClientRect();
  return {top: r.top, bottom: r.bottom, height: r.height,
          cells: Array.from(row.children, (c) => { const b = c.getBoundingClientRect(); return [b.top, b.height]; })};
});
"""

# Every character of the screen that is not blank, with its colour and its background.
COLOURS = """
const out = [];
for (const row of document.querySelectorAll('#screen .row'))
  for (const span of row.children) {
    if (!span.textContent.trim()) continue;
    const s = getComputedStyle(span);
    out.push([span.textContent, s.color, s.backgroundColor]);
  }
return out;
"""


def luminance(css):
    """The relative luminance of an rgb() colour."""
    r, g, b = (int(v) / 255 for v in css[css.index("(") + 1:css.index(")")].split(",")[:3])
    lin = [c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4 for c in (r, g, b)]
    return 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2]


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


class Layout(PlayerCase):
    # width, height, a phone's touch, and how the screen and the picture stand.
    SIZES = [(1400, 857, False, "side by side"), (1920, 1080, False, "side by side"), (390, 844, True, "stacked"),
             (1000, 700, False, "stacked")]

    def tearDown(self):
        self.plainviewport()

    def boxes(self):
        self.browser.call("await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));")
        return self.browser.driver.execute_script(BOXES)

    def inview(self, box, what, window):
        self.assertIsNotNone(box, f"{what} is not shown")
        self.assertGreaterEqual(box["left"], 0, f"{what} reaches left of the window")
        self.assertGreaterEqual(box["top"], 0, f"{what} reaches above the window")
        self.assertLessEqual(box["right"], window["width"] + 0.5, f"{what} reaches right of the window")
        self.assertLessEqual(box["bottom"], window["height"] + 0.5, f"{what} needs scrolling to be seen")

    def test_the_boxes_at_each_size(self):
        b = self.browser
        for level in ("01first", "18box", "21goo"):
            self.startlevel(level)
            for width, height, phone, stand in self.SIZES:
                with self.subTest(level=level, size=f"{width}x{height}"):
                    self.viewport(width, height, phone)
                    box = self.boxes()
                    self.assertEqual((box["width"], box["height"]), (width, height))
                    self.assertLessEqual(box["scrollwidth"], width, "the page scrolls sideways")
                    screen, picture = box["screen"], box["picture"]
                    for what in ("screen", "picture"):
                        self.assertLessEqual(box[what]["right"], width + 0.5, f"the {what} is wider than the window")
                    if stand == "side by side":
                        self.assertGreaterEqual(picture["left"], screen["right"], "the picture beside the screen")
                        self.assertLess(picture["top"], screen["bottom"])
                        self.assertLess(screen["top"], picture["bottom"])
                        for what in ("screen", "picture", "facts", "panelbuttons", "actions", "keys", "keyhelp"):
                            self.inview(box[what], what, box)
                    else:
                        self.assertLessEqual(picture["bottom"], screen["top"], "the picture above the screen")
                        self.assertGreaterEqual(screen["width"], 0.9 * width, "the screen scaled to the width")
                    if phone:
                        self.assertTrue(picture["width"] >= 0.9 * width or picture["height"] >= 0.55 * height,
                                        "the picture scaled to the width")
                        for what in ("picture", "facts", "dpad"):
                            self.inview(box[what], what, box)
                    else:
                        self.assertIsNone(box["dpad"], "a d-pad without touch")
            b.end()

    def test_the_rows_of_the_screen_join(self):
        self.startlevel("21goo")
        for width, height, phone, _ in self.SIZES:
            with self.subTest(size=f"{width}x{height}"):
                self.viewport(width, height, phone)
                self.boxes()
                rows = self.browser.driver.execute_script(ROWS)
                self.assertEqual(len(rows), 25)
                self.assertEqual(rows[0]["height"], round(rows[0]["height"]), "a row of whole pixels")
                for above, below in zip(rows, rows[1:]):
                    self.assertEqual(below["height"], rows[0]["height"])
                    self.assertEqual(below["top"], above["bottom"], "a gap between two rows")
                for row in rows:
                    for top, h in row["cells"]:
                        self.assertEqual((top, h), (row["top"], row["height"]), "a cell's colour leaves its row")
        self.browser.end()

    def test_the_high_contrast_palette(self):
        b = self.browser
        d = b.driver
        button = d.find_element(By.ID, "contrast")
        for level in ("08crumble", "11barrier", "13blobs", "14sliders", "17fizz", "21goo"):
            with self.subTest(level=level):
                self.startlevel(level)
                if button.get_attribute("aria-pressed") != "true":
                    button.click()
                self.assertEqual(button.get_attribute("aria-pressed"), "true")
                for scheme in range(1, 6):
                    b.keys(F(scheme))
                    for text, colour, background in d.execute_script(COLOURS):
                        self.assertGreaterEqual(contrast(colour, background), 4.5,
                                                f"{text!r} in {colour} on {background} under F{scheme}")
                b.end()
        # The choice is kept, and the screen is the explorer's all the same.
        b.load()
        self.startlevel("13blobs")
        self.assertEqual(d.find_element(By.ID, "contrast").get_attribute("aria-pressed"), "true")
        screen, _, _ = self.native.tessex("13blobs", [])
        self.assertSameScreen(b.screen(), screen, "in high contrast")
        d.find_element(By.ID, "contrast").click()
        b.end()


# The point of the window at the middle of board cell (x, y): on the screen, or on the picture.
SCREENPOINT = """
const s = (await import('./tessik.js')).tessik.session; const o = s.boardorigin();
document.getElementById('screen').scrollIntoView({block: 'center'});
const r = document.getElementById('screen').getBoundingClientRect();
return [r.left + (o.x + args[0] + 0.5) * r.width / 80, r.top + (o.y + args[1] + 0.5) * r.height / 25];
"""
PICTUREPOINT = """
const s = (await import('./tessik.js')).tessik.session; const p = s.boardpicture();
document.getElementById('picture').scrollIntoView({block: 'center'});
const r = document.getElementById('picture').getBoundingClientRect();
const k = r.width / p.width;
return [r.left + (p.cellx + (args[0] + 0.5) * p.cellsize) * k, r.top + (p.celly + (args[1] + 0.5) * p.cellsize) * k];
"""


class Taps(PlayerCase):
    def tearDown(self):
        self.plainviewport()

    def point(self, where, x, y):
        return self.browser.call(SCREENPOINT if where == "screen" else PICTUREPOINT, x, y)

    def click(self, where, x, y):
        px, py = self.point(where, x, y)
        d = self.browser.driver
        for kind in ("mousePressed", "mouseReleased"):
            d.execute_cdp_cmd("Input.dispatchMouseEvent", {"type": kind, "x": px, "y": py, "button": "left",
                                                           "clickCount": 1})
        self.browser.keys([])

    def tap(self, where, x, y):
        px, py = self.point(where, x, y)
        self.tapat(px, py)

    def tapat(self, px, py):
        d = self.browser.driver
        d.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": px, "y": py}]})
        d.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
        self.browser.keys([])

    def tapbutton(self, selector):
        r = self.browser.driver.execute_script(
            "const el = document.querySelector(arguments[0]); el.scrollIntoView({block: 'center'});"
            "const r = el.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];", selector)
        self.tapat(*r)

    def same(self, level, sent, what):
        # tessex puts a piece held back at the end of its keys: held, the
        # screens are held against each other once it is put down.
        screen, _, _ = self.native.tessex(level, sent)
        self.assertSameScreen(self.browser.screen(), screen, what)

    # Each step: where to tap, the cell, and the keys it stands for.
    STEPS = [((2, 2), keys(Right, Right, Down, Down), "to the cursor's cell"),
             ((2, 2), Enter, "the cursor's cell picks up"),
             ((3, 1), Right, "next to the held piece pushes it"),
             ((3, 3), Down, "below it pushes it down"),
             ((6, 1), [], "a cell away from it does nothing"),
             ((2, 2), Enter, "on the piece puts it down"),
             ((5, 4), keys(Right, Right, Right, Down, Down), "on a piece, the cursor goes there"),
             ((1, 1), keys(Left, Left, Left, Left, Up, Up, Up), "back up and left")]

    def run_steps(self, how, where):
        b = self.browser
        level = "02doorway"
        self.startlevel(level)
        sent = []
        for (x, y), stands, what in self.STEPS:
            with self.subTest(how=how, where=where, step=what):
                (self.click if how == "click" else self.tap)(where, x, y)
                sent += stands
                if not b.picked():
                    self.same(level, sent, what)
                else:
                    status = self.status()
                    self.assertEqual(status["picked"], "@")
        b.keys(Escape)
        b.end()
        _, native, _ = self.native.tessex(level, sent + Escape)
        self.assertEqual(b.answers(level), native, f"{how}s on the {where}: the answer file")

    def test_clicks_on_the_screen_and_the_picture(self):
        for where in ("screen", "picture"):
            self.run_steps("click", where)

    def test_taps_on_a_phone(self):
        self.viewport(390, 844, phone=True)
        for where in ("picture", "screen"):
            self.run_steps("tap", where)

    def test_the_dpad(self):
        b = self.browser
        self.viewport(390, 844, phone=True)
        level = "02doorway"
        self.startlevel(level)
        sent = []
        for button, stands in (("right", Right), ("down", Down), ("pick", Enter), ("right", Right), ("down", Down),
                               ("pick", Enter), ("back", Backspace), ("left", Left), ("pick", Enter), ("pick", Enter)):
            with self.subTest(button=button):
                self.tapbutton(f"#dpad .{button}")
                sent += stands
                if not b.picked():
                    self.same(level, sent, f"after the d-pad's {button}")
        self.assertEqual(b.driver.find_element(By.ID, "pick").text, "Put down" if b.picked() else "Pick up")
        b.end()


# What the walk holds: for each step its move and the stored position it shows (or null).
WALK = """
const s = (await import('./tessik.js')).tessik.session; const w = s.walk();
const steps = []; for (let k = 0; k < w.steps; ++k) steps.push([w.move(k), w.stored(k)]);
const reached = []; for (let m = 0; m <= w.moves; ++m) reached.push(w.reached(m));
return {moves: w.moves, steps, reached};
"""

# Counts the pictures put on the canvas from here on.
COUNTDRAWS = """
window.draws = 0; const put = CanvasRenderingContext2D.prototype.putImageData;
CanvasRenderingContext2D.prototype.putImageData = function (...a) { ++window.draws; return put.apply(this, a); };
"""


class Walk(PlayerCase):
    def button(self, action):
        self.browser.driver.find_element(By.CSS_SELECTOR, f"[data-walk={action}]").click()

    def counter(self):
        return self.browser.driver.find_element(By.ID, "walkstatus").text

    def said(self):
        return self.browser.driver.find_element(By.ID, "status").get_attribute("textContent")

    def settle(self, position, move):
        """Waits until the walk rests on the move's stored step, the explorer showing its position."""
        b = self.browser
        waitfor(lambda: self.counter().startswith(f"Move {move} of") and b.position() == position
                and f"position #{position}" in self.said(), f"move {move} at position {position}")

    def test_the_screen_follows_the_picture(self):
        b, n = self.browser, self.native
        level = "05gates"
        self.startlevel(level)
        b.keys(solutionkeys(n, level))
        walk = b.call(WALK)
        stops = [k for k, (_, stored) in enumerate(walk["steps"]) if stored is not None]
        self.assertEqual(len(stops), walk["moves"] + 1, "one stored step a move, and the start")
        self.assertEqual([walk["steps"][k][1] for k in stops], walk["reached"])
        b.driver.find_element(By.ID, "playsolution").click()
        self.assertEqual(self.counter(), f"Move 0 of {walk['moves']}")
        self.settle(0, 0)
        # Next goes a whole move, each push drawn on the way.
        b.call(COUNTDRAWS)
        for m in range(1, walk["moves"] + 1):
            with self.subTest(next=m):
                self.button("next")
                self.settle(walk["reached"][m], m)
                self.assertEqual(self.counter(), f"Move {m} of {walk['moves']}")
                self.assertEqual(panelfigures(b.screen())["position"], walk["reached"][m])
                self.assertEqual(b.call("return window.draws;"), stops[m] - stops[m - 1], "a picture a push")
                b.call("window.draws = 0;")
        # Previous goes back a whole move.
        for m in range(walk["moves"] - 1, -1, -1):
            with self.subTest(previous=m):
                self.button("previous")
                self.settle(walk["reached"][m], m)
                self.assertEqual(self.counter(), f"Move {m} of {walk['moves']}")
                self.assertEqual(b.call("return window.draws;"), stops[m + 1] - stops[m])
                b.call("window.draws = 0;")
        self.button("end")
        self.assertEqual(self.counter(), f"Move {walk['moves']} of {walk['moves']}")
        self.settle(walk["reached"][-1], walk["moves"])
        self.assertTrue(self.status()["won"])
        self.button("start")
        self.settle(0, 0)
        self.assertEqual(self.counter(), f"Move 0 of {walk['moves']}")

    def test_within_a_move_the_screen_shows_where_it_began(self):
        # A push at a time, as the viewer steps: at each step the screen shows
        # the step's stored position, or within a move the one the move
        # began from, and the page says which.
        b, n = self.browser, self.native
        level = "05gates"
        self.startlevel(level)
        b.keys(solutionkeys(n, level))
        walk = b.call(WALK)
        b.driver.find_element(By.ID, "playsolution").click()
        bar = b.driver.find_element(By.CSS_SELECTOR, "[data-walk=start]")
        within = 0
        for k in range(1, len(walk["steps"])):
            with self.subTest(step=k):
                bar.send_keys(SeleniumKeys.ARROW_RIGHT)
                move, stored = walk["steps"][k]
                shown = stored if stored is not None else walk["reached"][move - 1]
                self.settle(shown, move)
                text = self.said()
                if stored is None:
                    within += 1
                    self.assertIn(f"The screen shows position #{shown}, where move {move} begins", text)
                else:
                    self.assertIn(f"The screen shows position #{shown}", text)
                    self.assertNotIn("begins", text)
        self.assertGreater(within, 0, "a move of more than one push")
        # And back a push.
        bar.send_keys(SeleniumKeys.ARROW_LEFT)
        move, stored = walk["steps"][-2]
        self.settle(stored if stored is not None else walk["reached"][move - 1], move)
        # A key for the explorer ends the walk.
        b.driver.find_element(By.ID, "screen").send_keys(SeleniumKeys.HOME)
        b.keys([])
        self.assertTrue(b.driver.find_element(By.ID, "walk").get_attribute("hidden"))
        self.assertEqual(b.position(), 0)
        b.end()


class ProfileBrowser(Browser):
    """A browser on a profile folder that outlives it: the one before it left its storage there."""

    def __init__(self, site, profile, path=""):
        self.site = site
        self.profile = profile
        self.driver = chromium(self.profile, window="1600,1000", scripttimeout=240)
        self.driver.get(site.url + path)
        self.ready()

    def close(self):
        self.driver.quit()

    def kill(self):
        """Ends the browser at once, as a crash or a power cut would, by killing its processes."""
        driver = self.driver.service.process.pid
        for pid in descendants(driver):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        try:
            self.driver.quit()
        except Exception:  # the session is gone with its browser
            pass
        self.driver.service.stop()


def descendants(pid):
    """The processes started by pid, and theirs, from /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        children.setdefault(parent, []).append(int(entry))
    out, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            out.append(child)
            todo.append(child)
    return out


class Resume(PlayerCase):
    def opened(self, browser, level, position):
        waitfor(lambda: (browser.call("return tessik.status();") or {}).get("level") == level
                and browser.position() == position, f"{level} open at position {position}")

    def test_a_killed_browser_loses_at_most_the_move_under_way(self):
        n = self.native
        level = "01first"
        moves = keys(Down, Right, Enter, Right, Right, Enter, Enter, Down, Down, Enter)
        underway = keys(Enter, Up)
        profile = tempfile.mkdtemp(prefix="tessweb-profile-")
        try:
            first = ProfileBrowser(self.site, profile)
            first.removeanswers(level)
            first.open(level)
            first.keys(moves)
            position = first.position()
            first.keys(underway)
            self.assertTrue(first.picked())
            first.call("await tessik.saved();")
            first.kill()
            screen, native, _ = n.tessex(level, moves + Escape)
            self.assertEqual(panelfigures(screen)["position"], position)
            again = ProfileBrowser(self.site, profile, f"#{level}")
            try:
                self.opened(again, level, position)
                self.assertEqual(again.answers(level), native, "the answer file of the drops before the kill")
                again.keys(Home)
                screen, _, _ = n.tessex(level, keys(Home), answers=native)
                self.assertSameScreen(again.screen(), screen, "the graph after the kill")
                again.end()
            finally:
                again.close()
        finally:
            shutil.rmtree(profile, ignore_errors=True)

    def test_every_drop_is_kept_at_once(self):
        # Each drop's answer file is stored while the session goes on, as
        # tessex would save it if it were left there.
        b, n = self.browser, self.native
        level = "05gates"
        self.startlevel(level)
        sent = []
        for chunk in (keys(Down, Right, Enter, Right, Right, Down, Enter), keys(Enter, Left, Enter), keys(F(6))):
            sent += chunk
            b.keys(chunk)
            b.call("await tessik.saved();")
            _, native, _ = n.tessex(level, sent + Escape)
            self.assertEqual(b.answers(level), native, f"after {len(sent)} keys")
        b.end()

    def test_a_level_opens_where_it_was_left(self):
        b = self.browser
        level = "03makeway"
        self.startlevel(level)
        b.keys(keys(Down, Right, Right, Right, Enter, Left, Enter, Right, Enter, Left, Enter, Backspace))
        left = b.position()
        self.assertNotEqual(left, 0)
        b.call("await tessik.saved();")
        # A reload of the address, the list, and a link opened anew all go back to it.
        b.reload()
        self.opened(b, level, left)
        b.driver.find_element(By.ID, "back").click()
        waitfor(lambda: b.driver.find_element(By.ID, "chooser").is_displayed(), "the list")
        self.assertNotIn("#", b.driver.current_url, "the list's address names no level")
        self.assertIsNone(b.position(), "the level is closed")
        b.driver.find_element(By.CSS_SELECTOR, f"[data-level='{level}']").click()
        self.opened(b, level, left)
        self.assertTrue(b.driver.current_url.endswith(f"#{level}"))
        b.driver.get(self.site.url + "#" + level)
        self.opened(b, level, left)
        # The screen is the explorer's of that position.
        self.assertEqual(panelfigures(b.screen())["position"], left)
        # tessik.open opens at the start.
        b.open(level)
        self.assertEqual(b.position(), 0)
        b.end()

    def test_the_address_names_the_level(self):
        b = self.browser
        d = b.driver
        b.removeanswers("18box")
        d.get(self.site.url + "#18box")
        self.opened(b, "18box", 0)
        self.assertEqual(d.find_element(By.ID, "level-title").text, "18box")
        # A level of the user's own is named alike, and opens from its stored text.
        b.end()
        text = b"######\n#@  .#\n######\n!\n"
        b.removeanswers("mine")
        b.call("return tessik.openText('mine', args[0]);", text.decode("latin-1"))
        self.assertTrue(d.current_url.endswith("#mine"))
        b.keys(keys(Down, Right, Enter, Right, Enter))
        position = b.position()
        b.call("await tessik.saved();")
        d.get(self.site.url + "#18box")
        self.opened(b, "18box", 0)
        d.get(self.site.url + "#mine")
        self.opened(b, "mine", position)
        # An address of no level says so.
        d.get(self.site.url + "#nosuchlevel")
        waitfor(lambda: "No level nosuchlevel" in d.find_element(By.ID, "status").text, "the address refused")
        b.end()

    def test_opened_as_a_file_it_says_how_to_serve_it(self):
        d = self.browser.driver
        d.get("file://" + os.path.join(SITE, "index.html"))
        text = d.find_element(By.TAG_NAME, "body").text
        self.assertEqual(text.strip().count("\n"), 0, "one line")
        self.assertIn("must be served", text)
        self.assertIn("make serve", text)
        visible = [e for e in d.find_elements(By.CSS_SELECTOR, "button, input, label, canvas, #screen")
                   if e.is_displayed()]
        self.assertEqual(visible, [])
        self.browser.load()

    def test_a_second_tab_shows_one_notice(self):
        b = self.browser
        d = b.driver
        level = "01first"
        d.get(self.site.url + "#" + level)
        waitfor(lambda: b.position() is not None, "the level open in the first tab")
        first = d.current_window_handle
        d.switch_to.new_window("tab")
        second = d.current_window_handle
        try:
            d.get(self.site.url + "#" + level)
            notice = d.find_element(By.ID, "busytext")
            waitfor(lambda: notice.is_displayed(), "the notice")
            self.assertIn(f"{level} is open in another tab", notice.text)
            controls = [e.text for e in d.find_elements(By.CSS_SELECTOR, "button, input, label, a, #screen, canvas")
                        if e.is_displayed()]
            self.assertEqual(controls, ["Try again"])
            # Still open there: trying again says so again.
            d.find_element(By.ID, "retry").click()
            waitfor(lambda: notice.is_displayed(), "the notice again")
            self.assertIsNone(b.call("return tessik.status();"))
            # Closed there, it opens here.
            d.switch_to.window(first)
            b.end()
            d.switch_to.window(second)
            d.find_element(By.ID, "retry").click()
            waitfor(lambda: b.position() is not None, "the level open in the second tab")
            self.assertFalse(notice.is_displayed())
            b.end()
        finally:
            d.close()
            d.switch_to.window(first)


# Waits until the service worker serves the page and holds every file of its version; a worker that
# could not be installed (a file that did not come) is asked to try again, as the next visit would.
KEPT = """
const started = Date.now();
for (;;) {
  const r = await navigator.serviceWorker.getRegistration();
  if (navigator.serviceWorker.controller && r && r.active && r.active.state === 'activated') break;
  if (Date.now() - started > 120000)
    throw new Error(`no worker serves the page: ${JSON.stringify(r && {installing: !!r.installing,
      waiting: !!r.waiting, active: r.active && r.active.state})}`);
  if (r && !r.installing && !r.waiting && !r.active) await r.update().catch(() => {});
  await new Promise((w) => setTimeout(w, 100));
}
const version = await tessik.version();
const cache = await caches.open(`tessik-${version}`);
return {version, files: (await cache.keys()).length};
"""


class SiteCopy:
    """The site copied into a folder of its own and served from there, so
    that it can be changed, and stopped and started on the same port."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="tessweb-site-")
        self.root = os.path.join(self.dir, "site")
        shutil.copytree(SITE, self.root)
        self.site = Site(self.root)
        self.url = self.site.url

    def stop(self):
        self.site.close()

    def change(self):
        """A new version of the site: a file changed, and the worker written again as the build writes it."""
        with open(os.path.join(self.root, "page.css"), "a") as f:
            f.write("\n/* the next version */\n")
        source = os.environ.get("TESS_SOURCE", "")
        subprocess.run(["cmake", f"-DSITE={self.root}", f"-DTEMPLATE={source}/web/page/sw.js.in",
                        f"-DOUT={self.root}/sw.js", "-P", f"{source}/web/page/siteworker.cmake"], check=True)

    def close(self):
        try:
            self.site.close()
        except Exception:  # stopped already
            pass
        shutil.rmtree(self.dir, ignore_errors=True)


class Offline(PlayerCase):
    @classmethod
    def setUpClass(cls):
        cls.native = Native()

    @classmethod
    def tearDownClass(cls):
        cls.native.close()

    def setUp(self):
        self.copy = SiteCopy()
        self.profile = tempfile.mkdtemp(prefix="tessweb-profile-")
        self.browser = ProfileBrowser(self.copy.site, self.profile)

    def tearDown(self):
        self.browser.close()
        self.copy.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def test_after_one_visit_it_works_offline(self):
        b, n = self.browser, self.native
        kept = b.call(KEPT)
        with open(os.path.join(self.copy.root, "sw.js")) as f:
            listed = f.read().split("const files = [")[1].split("];")[0].count('",')
        names = [f for _, _, files in os.walk(self.copy.root) for f in files]
        self.assertEqual(listed, len(names), "the worker lists every file but itself, and the site's address")
        self.assertEqual(kept["files"], listed, "every file of the site kept")
        self.copy.stop()
        b.reload()
        levels = b.call("return (await (await fetch('levels/levels.json')).json()).map((l) => l.name);")
        self.assertEqual(len(levels), 21)
        for level in levels:
            with self.subTest(level=level):
                b.open(level)
                self.assertEqual(b.position(), 0)
                screen, _, _ = n.tessex(level, [])
                self.assertSameScreen(b.screen(), screen, f"{level} offline")
                b.end()
        # A level the list opens, and the solver, offline too.
        b.driver.get(self.copy.url + "#05gates")
        waitfor(lambda: b.position() is not None, "05gates from the address, offline")
        result = b.call("return tessik.solve({});")
        run = n.tessolve("05gates")
        self.assertEqual(result["moves"], int(run.stdout.split(b"Solution: ")[1].split()[0]))
        self.assertEqual(b.answers("05gates"), n.answers("05gates"))
        b.end()

    def test_a_new_version_is_taken_at_the_next_visit(self):
        b, n = self.browser, self.native
        d = b.driver
        old = b.call(KEPT)["version"]
        d.get(self.copy.url + "#01first")
        waitfor(lambda: b.position() is not None, "01first open")
        first = d.current_window_handle
        self.copy.change()
        # A second tab finds the new version; it waits while the first is open on the old one.
        d.switch_to.new_window("tab")
        d.get(self.copy.url)
        b.ready()
        b.call("const r = await navigator.serviceWorker.getRegistration(); await r.update();"
               "const started = Date.now();"
               "while (!r.waiting) { if (Date.now() - started > 60000) throw new Error("
               "`no new version waits: ${JSON.stringify({installing: !!r.installing, active: r.active.state})}`);"
               "await new Promise((w) => setTimeout(w, 50)); }")
        self.assertEqual(b.call("return tessik.version();"), old)
        d.close()
        d.switch_to.window(first)
        # The open session goes on, on the old files, the solver among them.
        sent = keys(Down, Right, Enter, Right, Right, Enter)
        b.keys(sent)
        screen, _, _ = n.tessex("01first", sent)
        self.assertSameScreen(b.screen(), screen, "the session open over the update")
        self.assertEqual(b.call("return tessik.version();"), old)
        self.assertTrue(b.call("try { await import('./solver.js'); return true; } catch { return false; }"))
        b.call("await tessik.saved();")
        # The next visit, with no other tab open, takes the new version and goes on where it was.
        position = b.position()
        b.reload()

        def version():
            # The page loads itself again once for the new version: a call may meet the page going.
            try:
                return b.call("return window.tessik ? tessik.version() : null;")
            except (WebError, WebDriverException):
                return None

        new = waitfor(lambda: version() not in (None, old) and version(), "the new version")
        css = b.call("return (await fetch('page.css')).text();")
        self.assertIn("the next version", css)
        waitfor(lambda: b.position() == position, "01first where it was left")
        self.assertNotEqual(new, old)
        b.end()


def nativehint(run):
    """tessolve --hint --json's object in the page's shape: {towin, best, moves: [{move, towin}]}."""
    got = json.loads(run.stdout)
    moves = [{"move": m["move"], "towin": m["moves"]} for m in got["after"]]
    reaching = [m for m in moves if m["towin"] is not None]
    best = min(reaching, key=lambda m: m["towin"])["move"] if reaching else None
    return {"towin": got["moves"], "best": best, "moves": moves}


# A hint asked for without waiting for it: whether it was still pending when
# the keys that follow had been answered, and what it came to.
PENDINGHINT = """
let done = false;
const hint = tessik.hint().then((h) => ({h}), (e) => ({error: e.message})).finally(() => { done = true; });
await tessik.keys(args[0]);
const pending = !done;
return {pending, screen: tessik.screen(), outcome: await hint};
"""


class Hints(PlayerCase):
    def hint(self):
        return self.browser.call("return await tessik.hint();")

    def test_the_hint_is_tessolves(self):
        b, n = self.browser, self.native
        for level in ("05gates", "09ankh"):
            with self.subTest(level=level):
                win = solutionkeys(n, level)
                self.startlevel(level)
                # The start, then the position after each drop of a solution, the won one last.
                for chunk in [[]] + bymoves(win):
                    b.keys(chunk)
                    if b.picked():
                        continue
                    position = b.position()
                    got = self.hint()
                    b.call("await tessik.saved();")
                    run = n.tessolve(level, "--hint", "--json", "--dry-run", "--position", str(position),
                                     answers=b.answers(level))
                    self.assertIn(run.returncode, (0, 1), run.stderr)
                    self.assertEqual(got, nativehint(run), f"position {position}")
                    # The panel says it; the picture marks the best move while the position is shown.
                    said = b.driver.find_element(By.ID, "hint").get_attribute("textContent")
                    marks = b.call("return document.querySelectorAll('#picturemark .hintline').length;")
                    if got["best"]:
                        self.assertIn(got["best"], said)
                        self.assertIn(f"{got['towin']} move", said)
                        self.assertEqual(marks, 1)
                    else:
                        self.assertIn("won", said)
                        self.assertEqual(marks, 0)
                self.assertTrue(self.status()["won"])
                # A key that leaves the position takes the hint away.
                b.keys(Backspace)
                self.assertEqual(b.driver.find_element(By.ID, "hint").get_attribute("textContent"), "")
                self.assertEqual(b.call("return document.querySelectorAll('#picturemark .hintline').length;"), 0)
                b.end()

    def test_the_hint_button(self):
        b = self.browser
        self.startlevel("01first")
        live = b.driver.find_element(By.ID, "hint")
        self.assertEqual(live.get_attribute("aria-live"), "polite")
        b.driver.find_element(By.ID, "hintbutton").click()
        said = waitfor(lambda: "to a win" in live.get_attribute("textContent") and live.get_attribute("textContent"),
                       "the hint in the panel")
        self.assertIn(self.hint()["best"], said)
        b.end()

    def test_keys_are_answered_while_a_hint_is_worked_out(self):
        b, n = self.browser, self.native
        # 21goo has more positions than a hint makes a table of: finding that out is a search of its own.
        self.startlevel("21goo")
        sent = keys(Down, Right)
        r = b.call(PENDINGHINT, sent)
        self.assertTrue(r["pending"], "the keys waited for the hint")
        screen, _, _ = n.tessex("21goo", sent)
        self.assertSameScreen(r["screen"], screen, "the keys sent while the hint was worked out")
        self.assertIn("1,000,000 positions", r["outcome"]["error"])
        # The cursor moved, the position stayed: the panel says why there is none; so it does asked again.
        live = b.driver.find_element(By.ID, "hint")
        for _ in range(2):
            said = live.get_attribute("textContent")
            self.assertIn("No hint can be given for 21goo: it has more than 1,000,000 positions", said)
            b.driver.execute_script("document.getElementById('hint').textContent = '';")
            b.driver.find_element(By.ID, "hintbutton").click()
            waitfor(lambda: "No hint" in live.get_attribute("textContent"), "no hint for 21goo")
        b.end()


GROUPS = {"status": [Status, Pictures], "layout": [Layout], "taps": [Taps], "walk": [Walk], "resume": [Resume],
          "offline": [Offline], "hint": [Hints]}


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in GROUPS:
        print(__doc__, file=sys.stderr)
        return 2
    if not os.path.isfile(os.path.join(SITE, "index.html")):
        print(f"player_test: no site in {SITE!r}: build it with make web", file=sys.stderr)
        return 1
    # Each test's name as it starts, so that the log of one that hangs names it.
    sys.stderr.reconfigure(write_through=True)
    suite = unittest.TestSuite(unittest.defaultTestLoader.loadTestsFromTestCase(c) for c in GROUPS[sys.argv[1]])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful():
        return 1
    return SKIPPED if result.testsRun and len(result.skipped) == result.testsRun else 0


if __name__ == "__main__":
    sys.exit(main())
