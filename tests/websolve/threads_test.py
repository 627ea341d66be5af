#!/usr/bin/python3
"""solver.js in headless Chromium, on a page of its own: served with the
isolation headers (tools/serve.py) the search runs on several threads,
served without them on one, and either way the answer file is the one
native tessolve writes from the same level, the page stays responsive and
hears of the progress, and a limit rejects with tessolve's message.

    threads_test.py --site SITE --tessolve TESSOLVE --levels LEVELS --serve SERVE_PY
"""

import argparse
import functools
import http.server
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from chromium import chromium  # noqa: E402

ARGS = None
LEVEL = "18box"
THREADS = 4


def sitecopy(into):
    """The solver's files of the site and the test page, in a directory of
    their own."""
    os.makedirs(into)
    for name in os.listdir(ARGS.site):
        if name.startswith("solver"):
            shutil.copy(os.path.join(ARGS.site, name), into)
    shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "solvepage.html"),
                os.path.join(into, "index.html"))


def nativeanswers(scratch, level):
    """The answer file that tessolve writes for the level, from none."""
    d = tempfile.mkdtemp(dir=scratch)
    shutil.copy(os.path.join(ARGS.levels, level + ".TXT"), d)
    r = subprocess.run([ARGS.tessolve, "--threads", "2", level], cwd=d, capture_output=True,
                       env={**os.environ, "XDG_DATA_HOME": d})
    assert r.returncode == 0, r.stderr
    with open(os.path.join(d, level + ".AWR"), "rb") as f:
        return list(f.read())


class PlainHandler(http.server.SimpleHTTPRequestHandler):
    """A static host that sends no isolation headers."""
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".js": "text/javascript", ".wasm": "application/wasm"}

    def log_message(self, *args):
        pass


def browser(scratch):
    return chromium(tempfile.mkdtemp(dir=scratch), scripttimeout=300)


class SolverPage:
    """One served copy of the page and a browser on it."""

    def __init__(self, scratch, isolated):
        self.root = os.path.join(scratch, "isolated" if isolated else "plain")
        sitecopy(self.root)
        self.server = None
        self.process = None
        if isolated:
            self.process = subprocess.Popen([sys.executable, ARGS.serve, self.root, "--port", "0", "--quiet"],
                                            stdout=subprocess.PIPE, text=True)
            line = self.process.stdout.readline()
            port = re.search(r"127\.0\.0\.1:(\d+)/", line)
            assert port, "serve.py said: " + line
            self.url = f"http://127.0.0.1:{port.group(1)}/"
        else:
            handler = functools.partial(PlainHandler, directory=self.root)
            self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
            threading.Thread(target=self.server.serve_forever, daemon=True).start()
            self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"
        self.driver = browser(scratch)
        self.driver.get(self.url)
        self.driver.execute_async_script(
            "const done = arguments[0];"
            "(function wait() { if (window.solverready) done(true); else setTimeout(wait, 20); })();")

    def solve(self, request):
        return self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1]; window.solvetest(arguments[0]).then(done);", request)

    def close(self):
        self.driver.quit()
        if self.process:
            self.process.terminate()
            self.process.wait()
        if self.server:
            self.server.shutdown()


class Solve(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="websolve-")
        with open(os.path.join(ARGS.levels, LEVEL + ".TXT"), "rb") as f:
            cls.level = list(f.read())
        cls.expected = nativeanswers(cls.scratch, LEVEL)
        cls.pages = {}

    @classmethod
    def tearDownClass(cls):
        for page in cls.pages.values():
            page.close()
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def page(self, isolated):
        if isolated not in self.pages:
            self.pages[isolated] = SolverPage(self.scratch, isolated)
        return self.pages[isolated]

    def test_solutions_are_tessolves_on_the_threads_the_page_may_have(self):
        for isolated in (True, False):
            with self.subTest(isolated=isolated):
                r = self.page(isolated).solve({"levelName": LEVEL, "levelText": self.level, "threads": THREADS})
                self.assertNotIn("error", r)
                self.assertEqual(r["isolated"], isolated)
                self.assertEqual(r["threads"], min(THREADS, r["cores"]) if isolated else 1)
                self.assertEqual(r["moves"], 31)
                self.assertEqual(r["positions"], 53879)
                self.assertEqual(r["answerFile"], self.expected)
                self.assertGreater(r["ticks"], 5, "the page's timers stood still while it solved")
                self.assertTrue(r["progress"], "no progress was reported")
                self.assertTrue(all(p["positions"] <= 53879 and p["depth"] <= 31 for p in r["progress"]))

    def test_a_solve_from_its_own_answer_file_gives_it_again(self):
        first = self.page(True).solve({"levelName": LEVEL, "levelText": self.level, "threads": 2})
        again = self.page(True).solve({"levelName": LEVEL, "levelText": self.level, "threads": 2,
                                       "answerFile": first["answerFile"]})
        self.assertEqual(again["answerFile"], first["answerFile"])

    def test_a_limit_rejects_with_tessolves_message(self):
        for isolated in (True, False):
            with self.subTest(isolated=isolated):
                r = self.page(isolated).solve({"levelName": LEVEL, "levelText": self.level, "threads": 2,
                                               "maxPositions": 20})
                self.assertTrue(r["error"].startswith("Position limit reached: 20 positions explored.\n"), r["error"])
                self.assertTrue(r["error"].endswith("it stopped at the limit of 20 positions (maxPositions)."),
                                r["error"])

    def test_a_damaged_answer_file_is_refused(self):
        r = self.page(False).solve({"levelName": LEVEL, "levelText": self.level, "answerFile": [1, 2, 3]})
        self.assertEqual(r["error"], LEVEL + ".AWR: damaged answer file")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--tessolve", required=True)
    parser.add_argument("--levels", required=True)
    parser.add_argument("--serve", required=True)
    ARGS, rest = parser.parse_known_args()
    for key in ("site", "tessolve", "levels", "serve"):
        setattr(ARGS, key, os.path.abspath(getattr(ARGS, key)))
    unittest.main(argv=[sys.argv[0], "-v", *rest])


if __name__ == "__main__":
    main()
