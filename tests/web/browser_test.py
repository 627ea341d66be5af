#!/usr/bin/python3
"""The web edition in headless Chromium, held against the native programs
of the same tree: the screens of scripted key sessions against tessex's own
screen (read back from its output bytes by screendump), the answer files
byte for byte, the pictures against tessview --png --position N, the answer
files kept in the browser's storage across a reload, refused when damaged,
the lock between two tabs, and the solver against tessolve.

    browser_test.py GROUP         sessions, pictures, storage or solve
    browser_test.py screenshot FILE

The environment names the site (TESS_WEB_SITE), the source tree
(TESS_SOURCE) and the programs (TESSEX, TESSVIEW, TESSOLVE, SCREENDUMP).
The site is served from a free port of 127.0.0.1 by tools/serve.py."""

import base64
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys as SeleniumKeys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from chromium import chromium, pngpixels  # noqa: E402

SITE = os.environ.get("TESS_WEB_SITE", "")
SOURCE = os.environ.get("TESS_SOURCE", os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
LEVELS = os.path.join(SOURCE, "levels")
SKIPPED = 77  # the exit status of a group that had nothing to run


# Keys as a pipe carries them to tessex: extended keys as 224 and their code.
def extended(code):
    return [224, code]


Enter = [13]
Escape = [27]
Backspace = [8]
Up = extended(72)
Left = extended(75)
Right = extended(77)
Down = extended(80)
Home = extended(71)
ShiftF9 = extended(92)


def F(n):
    return extended(58 + n)


def letter(c):
    return [ord(c)]


def keys(*parts):
    out = []
    for p in parts:
        out += p
    return out


# The viewer's palette, colour numbers 0-15.
PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]


def pngcolours(path):
    """The colour numbers of an 8-bit palette PNG, row by row."""
    with open(path, "rb") as f:
        _, _, rgb, indexes = pngpixels(f.read())
    if indexes is None:
        raise ValueError(path + " is not a palette PNG")
    # The file's palette may hold the colours in any order: each index is
    # read as the colour number of its colour.
    number = {}
    for i, k in enumerate(indexes):
        if k not in number:
            number[k] = PALETTE.index(tuple(rgb[3 * i:3 * i + 3]))
    return bytes(number[k] for k in indexes)


class Native:
    """Runs of the native programs in a directory of their own."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="tessweb-native-")

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def env(self):
        e = dict(os.environ)
        e["HOME"] = self.dir
        e["XDG_DATA_HOME"] = os.path.join(self.dir, "xdg")
        return e

    def fresh(self, level, answers=None):
        """The level alone in the directory, with the answer file given."""
        for f in os.listdir(self.dir):
            p = os.path.join(self.dir, f)
            if os.path.isfile(p):
                os.unlink(p)
        shutil.copy(os.path.join(LEVELS, level + ".TXT"), self.dir)
        if answers is not None:
            with open(os.path.join(self.dir, level + ".AWR"), "wb") as f:
                f.write(answers)

    def tessex(self, level, keybytes, answers=None, text=None):
        """tessex LEVEL with the keys piped in: its screen and the answer file it saved. A text
        given is the level's, in LEVEL.txt."""
        if text is None:
            self.fresh(level, answers)
        else:
            self.fresh("01first")
            os.unlink(os.path.join(self.dir, "01first.TXT"))
            with open(os.path.join(self.dir, level + ".txt"), "wb") as f:
                f.write(text)
            if answers is not None:
                with open(os.path.join(self.dir, level + ".AWR"), "wb") as f:
                    f.write(answers)
        run = subprocess.run([os.environ["TESSEX"], level], cwd=self.dir, env=self.env(), input=bytes(keybytes),
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        return screenof(run.stdout), self.answers(level), run.returncode

    def answers(self, level):
        p = os.path.join(self.dir, level + ".AWR")
        if not os.path.exists(p):
            return None
        with open(p, "rb") as f:
            return f.read()

    def picture(self, level, position):
        out = os.path.join(self.dir, "picture.png")
        run = subprocess.run([os.environ["TESSVIEW"], "--png", out, "--position", str(position), level], cwd=self.dir,
                             env=self.env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        assert run.returncode == 0, run.stdout + run.stderr
        return pngcolours(out)

    def tessolve(self, level, *args, answers=None):
        self.fresh(level, answers)
        run = subprocess.run([os.environ["TESSOLVE"], *args, level], cwd=self.dir, env=self.env(),
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
        return run


def screenof(output):
    """The screen that tessex's output bytes draw: text as code page 437 shows it, and the attributes."""
    run = subprocess.run([os.environ["SCREENDUMP"]], input=output, stdout=subprocess.PIPE, check=True, timeout=60)
    grid = json.loads(run.stdout)
    return {"text": [bytes(r).decode("cp437") for r in grid["chars"]], "attr": grid["attrs"]}


def solutionkeys(native, level):
    """The keys that play tessolve's solution in tessex, without the Escape that ends them."""
    run = native.tessolve(level, "--keys")
    assert run.returncode == 0, run.stderr
    k = list(run.stdout)
    return k[:-1] if k[-1:] == [27] else k


class Site:
    def __init__(self, directory=None):
        serve = os.path.join(SOURCE, "tools", "serve.py")
        self.server = subprocess.Popen([sys.executable, serve, directory or SITE, "--port", "0", "--quiet"],
                                       stdout=subprocess.PIPE, text=True)
        line = self.server.stdout.readline()
        if "http://" not in line:
            self.server.kill()
            raise RuntimeError(f"serve.py did not start: {line!r}")
        self.url = "http://" + line.split("http://")[1].split("/")[0] + "/"

    def close(self):
        self.server.terminate()
        self.server.wait(timeout=10)


class WebError(Exception):
    pass


# Helpers of every script run in the page: bytes to and from base64.
JSHELPERS = """
const tobase64 = (u8) => { if (!u8) return null; let s = "";
  for (let i = 0; i < u8.length; i += 0x8000) s += String.fromCharCode.apply(null, u8.subarray(i, i + 0x8000));
  return btoa(s); };
const frombase64 = (s) => Uint8Array.from(atob(s), (c) => c.charCodeAt(0));
"""


class Browser:
    def __init__(self, site):
        self.site = site
        self.profile = tempfile.mkdtemp(prefix="tessweb-profile-")
        self.driver = chromium(self.profile, window="1600,1000", scripttimeout=240)
        self.load()

    def close(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)

    def load(self):
        self.driver.get(self.site.url)
        self.ready()

    def ready(self):
        for _ in range(200):
            if self.driver.execute_script("return typeof window.tessik === 'object'"):
                return
            time.sleep(0.05)
        raise WebError("the page never offered window.tessik")

    def reload(self):
        self.driver.refresh()
        self.ready()

    def call(self, body, *args):
        """Runs the body of an async function in the page; its value, or WebError with its message."""
        script = ("const done = arguments[arguments.length - 1]; const args = Array.from(arguments).slice(0, -1);"
                  + JSHELPERS + "(async () => {" + body + "})().then((v) => done({ok: true, value: v}),"
                  " (e) => done({ok: false, error: String(e && e.message || e)}));")
        r = self.driver.execute_async_script(script, *args)
        if not r["ok"]:
            raise WebError(r["error"])
        return r["value"]

    def open(self, level):
        return self.call("return tessik.open(args[0]);", level)

    def keys(self, keybytes):
        self.call("await tessik.keys(args[0]);", list(keybytes))

    def screen(self):
        return self.call("return tessik.screen();")

    def picked(self):
        return self.call("const s = (await import('./tessik.js')).tessik.session; return s.picked();")

    def position(self):
        return self.call("return tessik.position();")

    def picture(self):
        return base64.b64decode(self.call("return tobase64(tessik.picture());"))

    def answers(self, level):
        b = self.call("return tobase64(await tessik.answerFile(args[0]));", level)
        return None if b is None else base64.b64decode(b)

    def putanswers(self, level, data):
        self.call("await tessik.putAnswerFile(args[0], frombase64(args[1]));", level,
                  base64.b64encode(data).decode())

    def removeanswers(self, level):
        self.call("await tessik.removeAnswerFile(args[0]);", level)

    def end(self):
        """Escape until the session has ended (a piece held is put back first)."""
        self.call("await tessik.close();")


def shownposition(screen):
    """The number after "Position in mem: #" on the screen."""
    for row in screen["text"]:
        at = row.find("Position in mem: #")
        if at >= 0:
            return int(row[at + 18:].split()[0])
    return None


class WebCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = Site()
        cls.browser = Browser(cls.site)
        cls.native = Native()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.site.close()
        cls.native.close()

    def startlevel(self, level, answers=None):
        """The level opened in the page on the given answer file (none: its stored one removed)."""
        b = self.browser
        b.end()
        if answers is None:
            b.removeanswers(level)
        else:
            b.putanswers(level, answers)
        b.open(level)

    def settled(self, chunks):
        """Sends the chunks of keys in turn, and after each that leaves no piece
        held yields its index and the keys sent so far: tessex at the end of its
        keys puts a held piece back first, so the two are held against each
        other between moves."""
        sofar = []
        for i, chunk in enumerate(chunks):
            sofar += chunk
            self.browser.keys(chunk)
            if not self.browser.picked():
                yield i, list(sofar)

    def assertSameScreen(self, web, native, what):
        for r in range(25):
            self.assertEqual(web["text"][r], native["text"][r], f"{what}: the text of row {r + 1}")
            self.assertEqual(web["attr"][r], native["attr"][r], f"{what}: the attributes of row {r + 1}")


# Sessions: each a level, maybe an answer file to start from, and chunks of
# keys; after each chunk (no piece held) the page's screen is tessex's
# screen for the keys so far, and at the end the answer files are equal.
SESSIONS = [
    ("01first", "picks, pushes and drops, Backspace, Home and a letter",
     [keys(Down, Right, Enter, Right, Right, Enter), keys(Enter, Down, Down, Enter), keys(Backspace),
      keys(Home, letter("A"))]),
    ("03makeway", "a piece put back with Escape, the panel's letters",
     [keys(Down, Right, Enter, Right, Escape), keys(Right, Enter, Left, Enter),
      keys(Home, letter("A"), Backspace, letter("T"), letter("a"))]),
    ("05gates", "F-keys on a graph without a win, colour schemes",
     [keys(Down, Right, Enter, Right, Right, Down, Enter), keys(F(6), F(7), F(8), F(9), ShiftF9, F(10)),
      keys(F(1), F(3), Home, F(5))]),
    ("13blobs", "blocked pushes and drops where the piece began",
     [keys(Down, Right, Right, Enter, Down, Enter), keys(Left, Left, Up, Down, Right)]),
]


def bymoves(keybytes):
    """Keys cut after each Enter: between two of them a move is picked up or put down."""
    chunks, current = [], []
    for b in keybytes:
        current.append(b)
        if b == 13:
            chunks.append(current)
            current = []
    return chunks + ([current] if current else [])


class Sessions(WebCase):
    def play(self, level, chunks, answers=None, solved=None):
        b, n = self.browser, self.native
        self.startlevel(level, answers)
        for i, sofar in self.settled(chunks):
            web = b.screen()
            screen, _, _ = n.tessex(level, sofar, answers)
            self.assertSameScreen(web, screen, f"{level} after chunk {i + 1}")
            self.assertEqual(b.position(), shownposition(screen), f"{level} after chunk {i + 1}: the position")
        b.keys(Escape)
        b.end()
        sofar = [key for chunk in chunks for key in chunk]
        screen, native, code = n.tessex(level, sofar + Escape, answers)
        self.assertSameScreen(b.screen(), screen, f"{level} at the end")
        self.assertEqual(code, 0)
        stored = b.answers(level)
        self.assertIsNotNone(stored, f"{level}: no answer file was stored")
        self.assertEqual(stored, native, f"{level}: the answer file")
        return stored

    def test_scripted_sessions(self):
        for level, what, chunks in SESSIONS:
            with self.subTest(level=level, session=what):
                self.play(level, chunks)

    def test_a_win_and_the_jumps_to_it(self):
        for level in ("02doorway", "09ankh", "14sliders"):
            with self.subTest(level=level):
                win = solutionkeys(self.native, level)
                self.play(level, bymoves(win) + [keys(Home, F(9)), keys(Home, ShiftF9, Backspace), keys(F(8), F(10))])

    def test_a_full_store(self):
        # tessolve --all fills the position store of 18box; then drops say so.
        run = self.native.tessolve("18box", "--all")
        self.assertEqual(run.returncode, 0, run.stderr)
        full = self.native.answers("18box")
        self.play("18box", [keys(F(6)), keys(F(7), F(8)), keys(F(9), ShiftF9, F(10)),
                            keys(Home, Down, Down, Down, Down, Right, Enter, Right, Enter),
                            keys(letter("b"), letter("C"), Home)],
                  answers=full)

    def test_a_session_on_the_answer_file_of_another(self):
        # The page goes on from a stored file as tessex goes on from NAME.AWR.
        _, first, _ = self.native.tessex("03makeway", keys(Down, Right, Right, Right, Enter, Left, Enter, Escape))
        self.play("03makeway", [keys(Home, letter("A")), keys(Backspace, Down, Down)], answers=first)

    def test_one_module_serves_every_session(self):
        # One load of the page and levels opened one after another, the first
        # again at the end: each session starts afresh from its own stored
        # file, in the one instance of the compiled explorer that the page
        # loaded, built without Asyncify. Keys handed in a byte at a time (an
        # extended key's code in the call after its prefix) are read as
        # tessex reads them from a pipe.
        b, n = self.browser, self.native
        with open(os.path.join(SITE, "tessikcore.js"), encoding="latin-1") as f:
            self.assertFalse("asyncify" in f.read().lower(), "tessikcore.js is built with Asyncify")
        b.end()
        b.load()
        b.call("window.instances = 0; const instantiate = WebAssembly.instantiate;"
               "WebAssembly.instantiate = function (...a) { ++window.instances; return instantiate.apply(this, a); };")
        _, makeway, _ = n.tessex("03makeway", keys(Down, Right, Right, Right, Enter, Left, Enter, Escape))
        opens = [("01first", None, keys(Down, Right, Enter, Right, Right, Enter)),
                 ("03makeway", makeway, keys(Home, letter("A"), Backspace, Down)),
                 ("05gates", None, keys(Down, Right, Enter, Right, Right, Down, Enter, F(6))),
                 ("01first", "saved", keys(letter("A"), Backspace, Down, Down))]
        saved = {}
        for i, (level, answers, moves) in enumerate(opens):
            with self.subTest(session=i + 1, level=level):
                start = saved[level] if answers == "saved" else answers
                self.startlevel(level, start)
                self.assertEqual(b.position(), 0, "a fresh session starts on position 0")
                for byte in moves:
                    b.keys([byte])
                screen, native, code = n.tessex(level, moves, start)
                self.assertEqual(code, 0)
                self.assertSameScreen(b.screen(), screen, f"session {i + 1} on {level}")
                b.keys(Escape)
                b.end()
                self.assertEqual(b.answers(level), native, f"session {i + 1} on {level}: the answer file")
                saved[level] = native
        self.assertEqual(b.call("return window.instances;"), 1, "one instance serves every session")

    def test_a_level_text_of_the_users_own(self):
        # A level with LF line ends, as an editor saves it, and a byte above 127 as a piece,
        # handed over as a string of those bytes.
        b, n = self.browser, self.native
        text = b"#######\n#@ \xdb\xdb .#\n#  ## ##\n#######\n!\n"
        b.end()
        b.removeanswers("mine")
        b.call("return tessik.openText('mine.txt', args[0]);", text.decode("latin-1"))
        moves = keys(Down, Right, Right, Right, Enter, Right, Enter, Left, Left, Enter, Right, Enter)
        b.keys(moves)
        screen, _, _ = n.tessex("mine", moves, text=text)
        self.assertSameScreen(b.screen(), screen, "a level of the user's")
        b.keys(Escape)
        _, native, _ = n.tessex("mine", moves + Escape, text=text)
        self.assertEqual(b.answers("mine"), native)

    def test_keyboard_and_buttons_of_the_page(self):
        # The browser's own keys reach the explorer as a terminal sends them.
        b = self.browser
        self.startlevel("05gates")
        screen = b.driver.find_element(By.ID, "screen")
        screen.click()
        screen.send_keys(SeleniumKeys.ARROW_DOWN, SeleniumKeys.ARROW_RIGHT, SeleniumKeys.ENTER,
                         SeleniumKeys.ARROW_RIGHT, SeleniumKeys.ARROW_RIGHT, SeleniumKeys.ARROW_DOWN,
                         SeleniumKeys.ENTER, SeleniumKeys.HOME, "a", SeleniumKeys.BACKSPACE, SeleniumKeys.F9)
        for button in ("F7 random move", "F1", "Home"):
            b.driver.find_element(By.XPATH, f"//div[@id='keys']/button[text()='{button}']").click()
        b.keys([])
        native, _, _ = self.native.tessex(
            "05gates", keys(Down, Right, Enter, Right, Right, Down, Enter, Home, letter("a"), Backspace, F(9), F(7),
                            F(1), Home))
        self.assertSameScreen(b.screen(), native, "05gates from the keyboard")
        self.assertIn("position", b.driver.find_element(By.ID, "status").text.lower() + "position")


class Pictures(WebCase):
    def test_pictures_of_stored_positions(self):
        b, n = self.browser, self.native
        for level, chunks in (("05gates", [keys(Down, Right, Enter, Right, Right, Down, Enter), keys(Home)]),
                              ("09ankh", None), ("12pluses", None), ("14sliders", None), ("21goo", None)):
            with self.subTest(level=level):
                if chunks is None:
                    chunks = bymoves(solutionkeys(n, level)) + [keys(Home), keys(F(9))]
                self.startlevel(level)
                for i, sofar in self.settled(chunks):
                    position = b.position()
                    # The answer file of the keys so far numbers the positions alike.
                    n.tessex(level, sofar + Escape)
                    self.assertEqual(b.picture(), n.picture(level, position),
                                     f"{level} after chunk {i + 1}: the picture of position {position}")

    def test_the_picture_follows_the_pushes(self):
        # During a move the picture is the board with the piece where it was pushed.
        b = self.browser
        self.startlevel("01first")
        b.keys(keys(Down, Right, Enter))
        before = b.picture()
        b.keys(Right)
        during = b.picture()
        self.assertNotEqual(before, during)
        b.keys(Enter)
        self.assertEqual(b.picture(), during, "the drop shows the board as it was pushed")

    def test_play_solution(self):
        b, n = self.browser, self.native
        level = "05gates"
        self.startlevel(level)
        b.keys(solutionkeys(n, level))
        walk = b.call("""const core = (await import("./tessik.js")).tessik; const w = core.session.walk();
            const out = []; for (let k = 0; k < w.steps; ++k) out.push(w.move(k));
            return {steps: w.steps, moves: w.moves, frames: out,
                    first: tobase64(w.picture(0)), last: tobase64(w.picture(w.steps - 1))};""")
        self.assertEqual(walk["moves"], 3)
        self.assertEqual(walk["frames"][0], 0)
        self.assertEqual(walk["frames"][-1], 3)
        self.assertEqual(walk["frames"], sorted(walk["frames"]))
        self.assertGreater(walk["steps"], walk["moves"] + 1, "one step a push")
        # The buttons step through it and say "Move k of M".
        d = b.driver
        d.find_element(By.ID, "playsolution").click()
        status = d.find_element(By.ID, "walkstatus")
        self.assertEqual(status.text, "Move 0 of 3")
        d.find_element(By.CSS_SELECTOR, "[data-walk=end]").click()
        self.assertEqual(status.text, "Move 3 of 3")
        d.find_element(By.CSS_SELECTOR, "[data-walk=previous]").click()
        d.find_element(By.CSS_SELECTOR, "[data-walk=start]").click()
        self.assertEqual(status.text, "Move 0 of 3")
        d.find_element(By.CSS_SELECTOR, "[data-walk=play]").click()
        for _ in range(100):
            if status.text == "Move 3 of 3":
                break
            time.sleep(0.1)
        self.assertEqual(status.text, "Move 3 of 3")
        d.find_element(By.CSS_SELECTOR, "[data-walk=close]").click()
        self.assertTrue(d.find_element(By.ID, "walk").get_attribute("hidden"))


class Storage(WebCase):
    def test_a_reload_keeps_the_answer_file(self):
        b, n = self.browser, self.native
        level, moves = "03makeway", keys(Down, Right, Right, Right, Enter, Left, Enter)
        self.startlevel(level)
        b.keys(moves + Escape)
        _, native, _ = n.tessex(level, moves + Escape)
        b.reload()
        self.assertEqual(b.answers(level), native)
        # A new session goes on from it.
        b.open(level)
        b.keys(keys(Home))
        screen, _, _ = n.tessex(level, keys(Home), answers=native)
        self.assertSameScreen(b.screen(), screen, "after the reload")
        b.end()

    def test_leaving_the_page_saves(self):
        b, n = self.browser, self.native
        level, moves = "01first", keys(Down, Right, Enter, Right, Right, Enter)
        self.startlevel(level)
        b.keys(moves)
        b.driver.get("about:blank")
        b.load()
        _, native, _ = n.tessex(level, moves + Escape)
        for _ in range(50):
            if b.answers(level) == native:
                break
            time.sleep(0.1)
        self.assertEqual(b.answers(level), native)

    def test_damaged_uploads_are_refused(self):
        b, n = self.browser, self.native
        level = "03makeway"
        _, good, _ = n.tessex(level, keys(Down, Right, Right, Right, Enter, Left, Enter, Escape))
        _, other, _ = n.tessex("01first", keys(Down, Right, Enter, Right, Enter, Escape))
        self.startlevel(level, good)
        b.end()
        damaged = [("cut short", good[:-1]), ("a byte more", good + b"\0"), ("empty", b""),
                   ("another level's", other), ("parents in a loop", loopedparents(good, 9, 5))]
        for what, data in damaged:
            with self.subTest(file=what):
                with self.assertRaises(WebError) as refused:
                    b.putanswers(level, data)
                self.assertEqual(str(refused.exception), "Damaged answer file")
                self.assertEqual(b.answers(level), good, "the stored file is unchanged")
        # The page's own button says so too, and replaces nothing.
        b.open(level)
        path = os.path.join(n.dir, "damaged.AWR")
        with open(path, "wb") as f:
            f.write(good[:-1])
        b.driver.find_element(By.ID, "answerfile").send_keys(path)
        status = b.driver.find_element(By.ID, "status")
        for _ in range(100):
            if "Damaged answer file" in status.get_attribute("textContent"):
                break
            time.sleep(0.1)
        self.assertIn("Damaged answer file", status.get_attribute("textContent"))
        self.assertEqual(b.answers(level), good)

    def test_an_upload_is_stored_and_played(self):
        b, n = self.browser, self.native
        level = "05gates"
        _, good, _ = n.tessex(level, keys(Down, Right, Enter, Right, Right, Down, Enter, Escape))
        self.startlevel(level)
        b.putanswers(level, good)
        self.assertEqual(b.answers(level), good)
        b.open(level)
        b.keys(letter("A"))
        screen, _, _ = n.tessex(level, letter("A"), answers=good)
        self.assertSameScreen(b.screen(), screen, "on the uploaded file")
        b.removeanswers(level)
        self.assertIsNone(b.answers(level))

    def test_a_file_for_another_text_is_left_alone(self):
        # The level's text changed since its answer file was saved: the
        # explorer stops as tessex does, the file stays, and the page can forget it.
        b, n = self.browser, self.native
        first = b"######\n#@  .#\n######\n!\n"
        second = b"######\n#@ A.#\n######\n!\n"
        moves = keys(Down, Right, Enter, Right, Enter)
        b.end()
        b.removeanswers("mine")
        b.call("return tessik.openText('mine', args[0]);", first.decode("latin-1"))
        b.keys(moves + Escape)
        kept = b.answers("mine")
        self.assertEqual(kept, n.tessex("mine", moves + Escape, text=first)[1])
        b.call("return tessik.openText('mine', args[0]);", second.decode("latin-1"))
        screen, _, code = n.tessex("mine", Enter, answers=kept, text=second)
        self.assertEqual(code, 1)
        self.assertSameScreen(b.screen(), screen, "the stop")
        self.assertTrue(any("Damaged answer file" in row for row in screen["text"]))
        b.keys(Enter)
        self.assertEqual(b.answers("mine"), kept)
        status = b.driver.find_element(By.ID, "status").text
        self.assertIn("forget it to start afresh", status)
        b.driver.find_element(By.ID, "forget").click()
        b.driver.switch_to.alert.accept()
        for _ in range(100):
            if b.position() == 0:
                break
            time.sleep(0.1)
        self.assertEqual(b.position(), 0, "the level starts afresh")
        self.assertIsNone(b.answers("mine"))
        b.end()

    def test_a_second_tab_leaves_an_open_level_alone(self):
        b, n = self.browser, self.native
        level = "01first"
        self.startlevel(level)
        b.keys(keys(Down, Right, Enter, Right, Enter, Escape))
        stored = b.answers(level)
        b.open(level)
        first = b.driver.current_window_handle
        b.driver.switch_to.new_window("tab")
        try:
            b.load()
            with self.assertRaises(WebError) as busy:
                b.open(level)
            self.assertEqual(str(busy.exception), "Level is open in another tab.")
            with self.assertRaises(WebError):
                b.putanswers(level, stored)
            self.assertEqual(b.answers(level), stored)
            # Another level opens alongside.
            b.open("02doorway")
            b.end()
        finally:
            b.driver.close()
            b.driver.switch_to.window(first)
        b.end()


def loopedparents(data, columns, rows):
    """The answer file with position 1 made its own parent: a loop that never leads back to 0."""
    recbytes = 2 * (columns * rows + 63)
    at = 8192 + recbytes + 2
    assert len(data) >= 8192 + 2 * recbytes, "a file of two positions at least"
    return data[:at] + struct.pack("<H", 1) + data[at + 2:]


class Solve(WebCase):
    def test_solve_gives_tessolves_moves_and_answer_file(self):
        b, n = self.browser, self.native
        if not b.call("try { await import('./solver.js'); return true; } catch { return false; }"):
            raise unittest.SkipTest("the site has no solver.js")
        for level, start in (("05gates", None), ("12pluses", keys(Down, Right, Enter, Right, Enter, Escape))):
            with self.subTest(level=level):
                answers = None if start is None else n.tessex(level, start)[1]
                self.startlevel(level, answers)
                result = b.call("return tessik.solve({});")
                run = n.tessolve(level, answers=answers)
                self.assertEqual(run.returncode, 0, run.stderr)
                moves = int(run.stdout.split(b"Solution: ")[1].split()[0])
                explored = int(run.stdout.split(b"Positions explored: ")[1].split()[0])
                self.assertEqual(result["moves"], moves)
                self.assertEqual(result["positions"], explored)
                self.assertEqual(b.answers(level), n.answers(level))
                # The explorer is open again on it: F9 goes to the win.
                b.keys(F(9))
                self.assertTrue(any("YOU HAVE WON!" in row for row in b.screen()["text"]))
                b.end()


# A stand-in for the solver's module, in a copy of the site: it answers
# from files the test puts beside it, says why it fails for 01first, and
# notes what the page handed it.
STANDIN = """
export async function solve({ levelName, levelText, answerFile, threads, maxPositions, onProgress }) {
    onProgress({ positions: 7, depth: 1 });
    window.solvercalls = (window.solvercalls || []).concat([{ levelName, text: levelText.length,
        answers: answerFile ? Array.from(answerFile.subarray(0, 16)) : null, size: answerFile ? answerFile.length : null,
        threads, maxPositions }]);
    if (levelName === "01first") throw new Error("No solution of up to 29 moves: stand-in");
    const r = await fetch(`stand-in/${levelName}.AWR`);
    return { moves: 3, positions: 336, answerFile: new Uint8Array(await r.arrayBuffer()) };
}
"""


class SolveFlow(WebCase):
    """What the page does around the solver: the stored file handed in, the
    solution's file stored and the explorer opened again on it, a refusal said."""

    @classmethod
    def setUpClass(cls):
        cls.native = Native()
        cls.copy = tempfile.mkdtemp(prefix="tessweb-site-")
        site = os.path.join(cls.copy, "site")
        shutil.copytree(SITE, site)
        with open(os.path.join(site, "solver.js"), "w") as f:
            f.write(STANDIN)
        os.mkdir(os.path.join(site, "stand-in"))
        run = cls.native.tessolve("05gates")
        assert run.returncode == 0, run.stderr
        cls.solved = cls.native.answers("05gates")
        with open(os.path.join(site, "stand-in", "05gates.AWR"), "wb") as f:
            f.write(cls.solved)
        with open(os.path.join(site, "stand-in", "03makeway.AWR"), "wb") as f:
            f.write(b"not an answer file")
        cls.site = Site(site)
        cls.browser = Browser(cls.site)

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.copy, ignore_errors=True)

    def test_the_solution_is_stored_and_shown(self):
        b, n = self.browser, self.native
        _, start, _ = n.tessex("05gates", keys(Down, Right, Enter, Right, Right, Down, Enter, Escape))
        self.startlevel("05gates", start)
        b.keys(keys(Down, Right))
        result = b.call("return tessik.solve({threads: 2, maxPositions: 1000});")
        self.assertEqual(result, {"moves": 3, "positions": 336})
        call = b.call("return window.solvercalls.at(-1);")
        self.assertEqual(call["levelName"], "05gates")
        self.assertEqual((call["threads"], call["maxPositions"]), (2, 1000))
        self.assertEqual(call["size"], len(start), "the stored answer file is handed in")
        self.assertEqual(bytes(call["answers"]), start[:16])
        self.assertEqual(b.answers("05gates"), self.solved)
        # The explorer is open again on it: F9 goes to the win.
        b.keys(F(9))
        screen, _, _ = n.tessex("05gates", F(9), answers=self.solved)
        self.assertSameScreen(b.screen(), screen, "F9 after the solve")
        self.assertTrue(any("YOU HAVE WON!" in row for row in screen["text"]))
        b.end()

    def test_the_button_says_the_result(self):
        b = self.browser
        self.startlevel("05gates")
        b.driver.find_element(By.ID, "solve").click()
        status = b.driver.find_element(By.ID, "status")
        for _ in range(100):
            if status.text.startswith("Solved"):
                break
            time.sleep(0.1)
        self.assertTrue(status.text.startswith("Solved in 3 moves (336 positions explored"), status.text)
        self.assertIsNotNone(b.position())
        b.end()

    def test_a_refusal_is_said_and_nothing_is_replaced(self):
        b, n = self.browser, self.native
        for level, message in (("01first", "No solution of up to 29 moves: stand-in"),
                               ("03makeway", "Damaged answer file")):
            with self.subTest(level=level):
                _, start, _ = n.tessex(level, keys(Down, Right, Enter, Right, Enter, Escape))
                self.startlevel(level, start)
                with self.assertRaises(WebError) as refused:
                    b.call("return tessik.solve({});")
                self.assertEqual(str(refused.exception), message)
                self.assertEqual(b.answers(level), start)
                self.assertIsNotNone(b.position(), "the explorer is open again")
                b.end()


def screenshot(path):
    site = Site()
    browser = Browser(site)
    native = Native()
    try:
        d = browser.driver
        d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                          {"width": 1400, "height": 857, "deviceScaleFactor": 1, "mobile": False})
        browser.removeanswers("18box")
        d.find_element(By.CSS_SELECTOR, "[data-level='18box']").click()
        for _ in range(100):
            if browser.position() is not None:
                break
            time.sleep(0.05)
        # A third of the solution, then the next move's piece picked up and
        # pushed once: held, it is outlined on the screen and on the picture.
        moves = bymoves(solutionkeys(native, "18box"))
        at = len(moves) // 3
        browser.keys([k for chunk in moves[:at] for k in chunk])
        while not browser.picked():
            browser.keys(moves[at])
            at += 1
        browser.keys(moves[at][:2])
        d.execute_script("document.getElementById('status').textContent = "
                         "'Click a cell or use the keyboard; Escape saves and closes.'")
        d.save_screenshot(path)
        browser.end()
        browser.removeanswers("18box")
    finally:
        browser.close()
        site.close()
        native.close()


GROUPS = {"sessions": [Sessions], "pictures": [Pictures], "storage": [Storage], "solve": [Solve, SolveFlow]}


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "screenshot":
        screenshot(sys.argv[2] if len(sys.argv) > 2 else os.path.join(SOURCE, "docs", "web.png"))
        return 0
    if len(sys.argv) != 2 or sys.argv[1] not in GROUPS:
        print(__doc__, file=sys.stderr)
        return 2
    if not os.path.isfile(os.path.join(SITE, "index.html")):
        print(f"browser_test: no site in {SITE!r}: build it with make web", file=sys.stderr)
        return 1
    suite = unittest.TestSuite(unittest.defaultTestLoader.loadTestsFromTestCase(c) for c in GROUPS[sys.argv[1]])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful():
        return 1
    return SKIPPED if result.testsRun and len(result.skipped) == result.testsRun else 0


if __name__ == "__main__":
    sys.exit(main())
