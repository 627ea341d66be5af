#!/usr/bin/python3
"""The web edition's figures (printed, not a test), from a built site:

  - the transfer size of the site's wasm and JS, as served and under gzip -9,
    without the levels; of the whole site, which the service worker keeps;
    and of the service worker itself;
  - the solver in headless Chromium against native tessolve on 21goo, on one
    thread and on every core;
  - when the page is there (index.html in the site), the time from loading it
    to its first screen, the time to open the level again in the same page,
    a key's time to the screen, the page's status and its picture, on a full
    store, and the time it takes to keep that store's answer file in the
    background (the part that holds the page, and the whole until stored).

    /usr/bin/python3 bench/web.py [--site build-web/site] [--tessolve build/tessolve]
                                  [--runs 3]

Debian's python3 (with selenium), chromium and chromedriver; make web and
make build first.
"""

import argparse
import gzip
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
from chromium import chromium  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LEVEL = "21goo"


def kib(n):
    return f"{n / 1024:8.1f} KiB"


def sizes(site):
    print("Transfer size of the site's wasm and JS (the levels left out):")
    rows = []
    for name in sorted(os.listdir(site)):
        if not name.endswith((".wasm", ".js", ".mjs")):
            continue
        with open(os.path.join(site, name), "rb") as f:
            data = f.read()
        rows.append((name, len(data), len(gzip.compress(data, 9))))
    width = max((len(r[0]) for r in rows), default=10)
    for name, raw, packed in rows:
        print(f"  {name:<{width}}  {kib(raw)}  gzip -9 {kib(packed)}")

    def total(label, keep):
        chosen = [r for r in rows if keep(r[0])]
        if chosen:
            print(f"  {label:<{width}}  {kib(sum(r[1] for r in chosen))}  gzip -9 {kib(sum(r[2] for r in chosen))}")

    solver = lambda n: n.startswith("solver")
    total("the page (all but the solver)", lambda n: not solver(n))
    total("the solver, one thread", lambda n: solver(n) and "threads" not in n)
    total("the solver, threads", lambda n: solver(n) and "single" not in n)
    total("everything", lambda n: True)

    # What the service worker keeps: every file of the site, the levels, the
    # HTML and the CSS among them.
    everything = []
    for top, _, names in os.walk(site):
        for name in names:
            with open(os.path.join(top, name), "rb") as f:
                data = f.read()
            everything.append((os.path.relpath(os.path.join(top, name), site), len(data), len(gzip.compress(data, 9))))
    print(f"The whole site, as the service worker keeps it ({len(everything)} files):")
    print(f"  {'every file':<{width}}  {kib(sum(r[1] for r in everything))}  gzip -9 "
          f"{kib(sum(r[2] for r in everything))}")
    for name in ("sw.js", "offline.js"):
        for r in everything:
            if r[0] == name:
                print(f"  {name:<{width}}  {kib(r[1])}  gzip -9 {kib(r[2])}")


def nativesolve(tessolve, scratch, args):
    """The best search time of `tessolve --dry-run` over the runs, as its
    Time: line says, and the wall time of the best run."""
    d = tempfile.mkdtemp(dir=scratch)
    shutil.copy(os.path.join(ROOT, "levels", LEVEL + ".TXT"), d)
    started = time.monotonic()
    r = subprocess.run([tessolve, "--dry-run", *args, LEVEL], cwd=d, capture_output=True, text=True, check=True)
    wall = time.monotonic() - started
    search = float(re.search(r"^Time: ([0-9.]+) s$", r.stdout, re.M).group(1))
    return search, wall


def browser(scratch):
    return chromium(tempfile.mkdtemp(dir=scratch), scripttimeout=600)


class Served:
    """The site served with the isolation headers by tools/serve.py, from a
    copy that also holds a bare page of solver.js."""

    def __init__(self, site, scratch):
        self.root = os.path.join(scratch, "site")
        shutil.copytree(site, self.root)
        with open(os.path.join(self.root, "bench-solver.html"), "w") as f:
            f.write('<!DOCTYPE html><meta charset="utf-8"><title>bench</title><script type="module">'
                    'import { solve } from "./solver.js"; window.benchsolve = solve;</script>\n')
        index = os.path.join(self.root, "index.html")
        # serve.py serves a site with a page; a site without one gets a stand-in.
        self.haspage = os.path.exists(index)
        if not self.haspage:
            shutil.copy(os.path.join(self.root, "bench-solver.html"), index)
        self.process = subprocess.Popen([sys.executable, os.path.join(ROOT, "tools", "serve.py"), self.root,
                                         "--port", "0", "--quiet"], stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        self.url = "http://127.0.0.1:%s/" % re.search(r"127\.0\.0\.1:(\d+)/", line).group(1)

    def close(self):
        self.process.terminate()
        self.process.wait()


SOLVE = """
const [text, threads, done] = arguments;
(async () => {
    const started = performance.now();
    const r = await window.benchsolve({levelName: "%s", levelText: new Uint8Array(text), threads});
    done({total: (performance.now() - started) / 1000, search: r.seconds, threads: r.threads,
          moves: r.moves, positions: r.positions, cores: navigator.hardwareConcurrency});
})().catch((e) => done({error: String(e.message)}));
""" % LEVEL


def solverfigures(args, served, driver, scratch):
    driver.get(served.url + "bench-solver.html")
    driver.execute_async_script("const done = arguments[0];"
                                "(function wait() { if (window.benchsolve) done(); else setTimeout(wait, 20); })();")
    with open(os.path.join(ROOT, "levels", LEVEL + ".TXT"), "rb") as f:
        text = list(f.read())
    cores = driver.execute_script("return navigator.hardwareConcurrency")
    print(f"\nThe solver on {LEVEL}, best of {args.runs} runs (browser: the search alone, and the whole solve()"
          " with the worker's start):")
    for label, threads in (("one thread", 1), (f"every core ({cores})", cores)):
        webruns = [driver.execute_async_script(SOLVE, text, threads) for _ in range(args.runs)]
        for r in webruns:
            if "error" in r:
                print("  browser: " + r["error"])
                return
        nativeruns = [nativesolve(args.tessolve, scratch, ["--threads", str(threads)]) for _ in range(args.runs)]
        search = min(r["search"] for r in webruns)
        total = min(r["total"] for r in webruns)
        nsearch = min(r[0] for r in nativeruns)
        nwall = min(r[1] for r in nativeruns)
        print(f"  {label}: browser {search:.2f} s ({total:.2f} s in all) on {webruns[0]['threads']} thread(s), "
              f"native {nsearch:.2f} s ({nwall:.2f} s in all): {search / nsearch:.2f}x "
              f"({webruns[0]['moves']} moves, {webruns[0]['positions']} positions)")


def fullstore(args, scratch):
    """An answer file of 21goo whose store is full: the search's positions,
    as many as it has room for (tessolve --all)."""
    d = tempfile.mkdtemp(dir=scratch)
    shutil.copy(os.path.join(ROOT, "levels", LEVEL + ".TXT"), d)
    subprocess.run([args.tessolve, "--all", LEVEL], cwd=d, capture_output=True, check=True,
                   env={**os.environ, "XDG_DATA_HOME": d})
    keys = subprocess.run([args.tessolve, "--keys", LEVEL], cwd=d, capture_output=True, check=True).stdout
    with open(os.path.join(d, LEVEL + ".AWR"), "rb") as f:
        return list(f.read()), keys


def splitkeys(data):
    """The key bytes cut into keys: 224 and its code are one key; the last
    Escape, which would end the session, is left out."""
    keys, k = [], 0
    while k < len(data):
        n = 2 if data[k] in (0, 224) and k + 1 < len(data) else 1
        keys.append(list(data[k:k + n]))
        k += n
    return [key for key in keys if key != [27]]


PAGEREADY = """
const done = arguments[0];
(function wait() {
    if (window.tessik) done(performance.now());
    else if (performance.now() > 60000) done(null);
    else setTimeout(wait, 5);
})();
"""

OPEN = """
const [name, answers, done] = arguments;
(async () => {
    if (answers) await tessik.putAnswerFile(name, new Uint8Array(answers));
    const started = performance.now();
    await tessik.open(name);
    done({open: performance.now() - started, text: tessik.screen().text.join("").trim().length});
})().catch((e) => done({error: String(e.message)}));
"""

REOPEN = """
const [name, done] = arguments;
(async () => {
    await tessik.close();
    const started = performance.now();
    await tessik.open(name);
    done({open: performance.now() - started});
})().catch((e) => done({error: String(e.message)}));
"""

KEYS = """
const [keys, done] = arguments;
(async () => {
    const times = [];
    for (const key of keys) {
        const started = performance.now();
        await tessik.keys(key);
        // The page has drawn the screen, its panel and its picture when the
        // keys resolve; the status is read as a script would.
        if (!tessik.status()) throw new Error("no status");
        times.push(performance.now() - started);
    }
    done(times);
})().catch((e) => done({error: String(e.message)}));
"""

# The answer file of the store kept as after a drop: the part that holds
# the page (the image taken and handed to the storage) and the time until
# it is stored.
KEEP = """
const [runs, done] = arguments;
(async () => {
    const s = (await import("./tessik.js")).tessik.session;
    const held = [], whole = [];
    for (let i = 0; i < runs; ++i) {
        s.keptedits = -1;
        const started = performance.now();
        const kept = s.keepnow();
        held.push(performance.now() - started);
        await kept;
        whole.push(performance.now() - started);
    }
    done({held, whole, bytes: s.core._tessik_answerlength()});
})().catch((e) => done({error: String(e.message)}));
"""


def pagefigures(args, served, driver, scratch):
    if not served.haspage:
        print("\nThe page: not measured, the site has no index.html.")
        return
    print(f"\nThe page (times in ms, best of {args.runs} loads):")
    ready, opened, reopened = [], [], []
    for _ in range(args.runs):
        driver.get(served.url)
        at = driver.execute_async_script(PAGEREADY)
        if at is None:
            print("  the page shows no window.tessik within a minute")
            return
        ready.append(at)
        r = driver.execute_async_script(OPEN, LEVEL, None)
        if "error" in r:
            print("  tessik.open: " + r["error"])
            return
        opened.append(r["open"])
        r = driver.execute_async_script(REOPEN, LEVEL)
        if "error" in r:
            print("  tessik.open again: " + r["error"])
            return
        reopened.append(r["open"])
    print(f"  from loading to the page's interface: {min(ready):.0f}; {LEVEL} opened and drawn: {min(opened):.0f};"
          f" so load to first screen: {min(ready) + min(opened):.0f}; opened again in the same page:"
          f" {min(reopened):.1f}")
    answers, solution = fullstore(args, scratch)
    r = driver.execute_async_script(OPEN, LEVEL, answers)
    if "error" in r:
        print("  a full store: " + r["error"])
        return
    times = driver.execute_async_script(KEYS, splitkeys(solution))
    if isinstance(times, dict):
        print("  tessik.keys: " + times["error"])
        return
    times.sort()
    print(f"  a key to the screen, the status and the picture on a full store ({len(answers)} bytes of answer file, "
          f"{len(times)} keys of {LEVEL}'s solution): median {statistics.median(times):.1f}, "
          f"90% {times[int(len(times) * 0.9)]:.1f}, most {times[-1]:.1f}")
    kept = driver.execute_async_script(KEEP, 20)
    if "error" in kept:
        print("  keeping the answer file: " + kept["error"])
        return
    print(f"  the answer file kept as after a drop ({kept['bytes']} bytes, 20 times): holding the page median "
          f"{statistics.median(kept['held']):.1f}, most {max(kept['held']):.1f}; until stored median "
          f"{statistics.median(kept['whole']):.1f}, most {max(kept['whole']):.1f}")


def main():
    parser = argparse.ArgumentParser(description="The web edition's size and speed.")
    parser.add_argument("--site", default=os.path.join(ROOT, "build-web", "site"))
    parser.add_argument("--tessolve", default=os.path.join(ROOT, "build", "tessolve"))
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    args.site = os.path.abspath(args.site)
    args.tessolve = os.path.abspath(args.tessolve)
    if not os.path.exists(os.path.join(args.site, "solver.js")):
        print(f"web.py: no site in {args.site}: build it with make web", file=sys.stderr)
        return 2
    sizes(args.site)
    scratch = tempfile.mkdtemp(prefix="webbench-")
    served = Served(args.site, scratch)
    driver = browser(scratch)
    try:
        solverfigures(args, served, driver, scratch)
        pagefigures(args, served, driver, scratch)
    finally:
        driver.quit()
        served.close()
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
