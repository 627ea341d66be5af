#!/usr/bin/python3
"""The graph page in a real browser.

A whole run: tessolve --all stores a bundled level's every position in a
fresh directory, tessgraph --html writes the page, and headless Chromium
opens it. The page must fetch nothing (the browser's own network log and
the page's security policy both say so), show the SVG picture, zoom with
its buttons and the wheel, pan when dragged, and show a position's board
when the position is clicked: the same pixels as tessview --position N
--board --png draws. A page of more than 300 positions (12pluses's
store up to four moves) shows the boards of the start, the win and the
solution, and says for the others that it holds none. With the level's
table (tessolve --table) the page shows its heat map, a click on a cell
lists the drawn positions in it, and the moves from a position say their
moves to a win, those on a shortest solution marked. With --screenshot
FILE it also saves a picture of the page, a position shown (the picture
of the page in docs/tessgraph.md).

Usage: graphpage.py TESSOLVE TESSGRAPH TESSVIEW LEVELSDIR [--screenshot FILE]
Exit status 0 passed, 1 failed, 77 no browser to run it in (skipped).
"""

import base64
import importlib.util
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from chromium import chromium, chromiumpath, CHROMEDRIVER, pngpixels  # noqa: E402

LEVEL = "05gates"
LARGER = "12pluses"
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAILED: " + what, file=sys.stderr)
    return ok


def run(argv, cwd):
    r = subprocess.run(argv, cwd=cwd, capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit("%s failed with %d:\n%s%s" % (" ".join(argv), r.returncode, r.stdout, r.stderr))
    return r.stdout


def browser(profile):
    if importlib.util.find_spec("selenium") is None:
        print("python3-selenium is not installed: skipped", file=sys.stderr)
        sys.exit(77)
    if chromiumpath() is None or not os.path.exists(CHROMEDRIVER):
        print("chromium or chromedriver is not installed: skipped", file=sys.stderr)
        sys.exit(77)
    return chromium(profile, window="1400,900", logs=True)


def pngrgb(data):
    """The width, height and RGB bytes of a PNG the viewer wrote."""
    return pngpixels(data)[:3]


def viewbox(driver):
    return [float(v) for v in driver.execute_script(
        "return document.querySelector('#view svg').getAttribute('viewBox')").split()]


def nodeat(driver, n):
    """The shape of position n's node, and whether a click on its middle
    reaches that node (no label or edge of another lies on top)."""
    from selenium.webdriver.common.by import By
    shape = driver.find_element(
        By.XPATH, "//*[local-name()='g'][contains(@class,'node')][*[local-name()='title' and text()='%d']]"
        "/descendant::*[local-name()='ellipse' or local-name()='polygon'][1]" % n)
    hit = driver.execute_script(
        "const r = arguments[0].getBoundingClientRect();"
        "const e = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);"
        "return e !== null && e.closest('g.node') === arguments[0].closest('g.node');", shape)
    return shape, hit


def fetchednothing(driver, page):
    """Checks that the page broke no rule of its policy, fetched nothing
    beyond itself and reported no error."""
    violations = driver.execute_script("return window.violations;")
    check(violations == [], "nothing broke the page's policy: %r" % violations)
    requests = []
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message["method"] == "Network.requestWillBeSent":
            url = message["params"]["request"]["url"]
            if url.split("#")[0] != page and not url.startswith("data:"):
                requests.append(url)
    check(requests == [], "no request beyond the page itself: %r" % requests)
    errors = [e["message"] for e in driver.get_log("browser") if e["level"] == "SEVERE"]
    check(errors == [], "no errors in the console: %r" % errors)


def main():
    if len(sys.argv) not in (5, 7) or (len(sys.argv) == 7 and sys.argv[5] != "--screenshot"):
        sys.exit(__doc__)
    tessolve, tessgraph, tessview, levels = (os.path.abspath(a) for a in sys.argv[1:5])
    screenshot = os.path.abspath(sys.argv[6]) if len(sys.argv) == 7 else None

    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.support.ui import WebDriverWait

    with tempfile.TemporaryDirectory() as work:
        shutil.copy(os.path.join(levels, LEVEL + ".TXT"), work)
        run([tessolve, "--all", LEVEL], work)
        wrote = run([tessgraph, "--html", "page.html", LEVEL], work)
        m = re.fullmatch(r"Wrote page\.html: ([0-9]+) positions, [0-9]+ links, [a-z]+ layout, ([0-9]+) boards\.\n",
                         wrote)
        if not check(m is not None, "the Wrote line: " + wrote):
            return
        check(m.group(1) == m.group(2), "every position's board is in a page of %s positions" % m.group(1))
        figures = json.loads(run([tessgraph, "--json", LEVEL], work))

        driver = browser(os.path.join(work, "profile"))
        try:
            # Every attempt to break the page's policy is counted.
            driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source":
                "window.violations = [];"
                "document.addEventListener('securitypolicyviolation',"
                " (e) => window.violations.push(e.blockedURI + ' ' + e.violatedDirective));"})
            page = "file://" + os.path.join(work, "page.html")
            # What the browser fetched for its own start page is not the page's.
            driver.get_log("performance")
            driver.get(page)
            WebDriverWait(driver, 20).until(lambda d: d.execute_script("return document.readyState") == "complete")

            svg = driver.execute_script(
                "const s = document.querySelector('#view svg'); const r = s.getBoundingClientRect();"
                "return [r.width, r.height, s.querySelectorAll('g.node').length, s.querySelectorAll('g.edge').length];")
            check(svg[0] > 300 and svg[1] > 300, "the SVG fills its view: %r" % svg[:2])
            check(svg[2] == figures["positions"], "a node for each of %d positions: %d" % (figures["positions"], svg[2]))
            check(svg[3] > 0, "the SVG has edges")

            # Zoom by the buttons, then the wheel; a drag pans and shows nothing.
            whole = viewbox(driver)
            driver.find_element("id", "zoomin").click()
            zoomed = viewbox(driver)
            check(abs(zoomed[2] - whole[2] / 1.5) < 1e-6 * whole[2], "+ zooms in: %r -> %r" % (whole, zoomed))
            driver.find_element("id", "zoomout").click()
            check(all(abs(a - b) < 1e-6 * whole[2] for a, b in zip(viewbox(driver), whole)), "- zooms back out")
            view = driver.find_element("id", "view")
            ActionChains(driver).scroll_to_element(view).perform()
            from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
            ActionChains(driver).scroll_from_origin(ScrollOrigin.from_element(view), 0, -300).perform()
            WebDriverWait(driver, 5).until(lambda d: viewbox(d)[2] < whole[2])
            wheeled = viewbox(driver)
            ActionChains(driver).move_to_element_with_offset(view, 5, 5).click_and_hold().move_by_offset(
                120, 80).release().perform()
            dragged = viewbox(driver)
            check(dragged[0] < wheeled[0] and dragged[1] < wheeled[1] and dragged[2] == wheeled[2],
                  "a drag pans: %r -> %r" % (wheeled, dragged))
            check(driver.find_element("id", "title").text == "No position chosen", "a drag shows no position")
            driver.find_element("id", "fit").click()
            check(viewbox(driver) == whole, "Fit shows the whole graph again")

            # Clicks on the start, the won position and the last stored one.
            stored = sorted(int(n) for n in driver.execute_script(
                "return Object.keys(JSON.parse(document.getElementById('positions').textContent));"))
            wanted = [0, figures["solutionpath"][-1], stored[-1]]
            clicked = []
            for n in wanted + stored:
                if len(clicked) >= 3 or (n in clicked):
                    continue
                shape, hit = nodeat(driver, n)
                if not hit and n not in wanted:
                    continue
                if not hit:
                    # Brought to the middle and zoomed in until nothing lies on it.
                    driver.execute_script("location.hash = '#%d';" % n)
                    for _ in range(6):
                        driver.find_element("id", "zoomin").click()
                        shape, hit = nodeat(driver, n)
                        if hit:
                            break
                if not check(hit, "position #%d can be clicked" % n):
                    continue
                ActionChains(driver).move_to_element(shape).click().perform()
                WebDriverWait(driver, 5).until(
                    lambda d: d.find_element("id", "title").text == "Position #%d" % n)
                shown = driver.execute_script(
                    "const b = document.getElementById('board'); return [b.hidden, b.src, b.naturalWidth];")
                check(not shown[0] and shown[1].startswith("data:image/png;base64,") and shown[2] > 0,
                      "position #%d shows its board" % n)
                run([tessview, "--position", str(n), "--board", "--png", "v%d.png" % n, LEVEL], work)
                with open(os.path.join(work, "v%d.png" % n), "rb") as f:
                    viewer = pngrgb(f.read())
                page_png = base64.b64decode(shown[1].split(",", 1)[1])
                check(pngrgb(page_png) == viewer, "position #%d's board is tessview's picture of it" % n)
                # The moves from it, as the page lists them, lead where the store's links do.
                moves = driver.execute_script(
                    "return [...document.querySelectorAll('#out li')].map((li) => li.textContent);")
                targets = [int(re.search(r"#([0-9]+)", t).group(1)) for t in moves]
                record = driver.execute_script(
                    "return JSON.parse(document.getElementById('positions').textContent)[arguments[0]];", str(n))
                check(targets == [o[0] for o in record["out"]], "position #%d lists its moves" % n)
                clicked.append(n)
                driver.find_element("id", "fit").click()
            check(len(clicked) == 3, "three positions clicked: %r" % clicked)

            # A link in the panel shows the position it leads to.
            link = driver.find_elements("css selector", "#out a, #in a")
            if check(len(link) > 0, "the panel links to other positions"):
                target = link[0].text
                link[0].click()
                WebDriverWait(driver, 5).until(lambda d: d.find_element("id", "title").text == "Position " + target)

            if screenshot:
                # The won position in the middle, the picture zoomed in on it.
                driver.find_element("id", "fit").click()
                driver.execute_script("location.hash = '#%d';" % figures["solutionpath"][-1])
                for _ in range(2):
                    driver.find_element("id", "zoomin").click()
                shape, _ = nodeat(driver, figures["solutionpath"][-1])
                ActionChains(driver).move_to_element(shape).click().perform()
                driver.save_screenshot(screenshot)

            fetchednothing(driver, page)

            # Beyond 300 positions: a board for the start, the win and the
            # solution, none for the others. A number typed in shows its position.
            shutil.copy(os.path.join(levels, LARGER + ".TXT"), work)
            run([tessolve, "--all", LARGER], work)
            wrote = run([tessgraph, "--depth", "4", "--html", "larger.html", LARGER], work)
            m = re.fullmatch(r"Wrote larger\.html: ([0-9]+) positions, .* ([0-9]+) boards?\.\n", wrote)
            check(m is not None and int(m.group(1)) > 300 and 0 < int(m.group(2)) < 20, "the Wrote line: " + wrote)
            page = "file://" + os.path.join(work, "larger.html")
            driver.get_log("performance")
            driver.get(page)
            WebDriverWait(driver, 20).until(lambda d: d.execute_script("return document.readyState") == "complete")
            solution = json.loads(run([tessgraph, "--json", LARGER], work))["solutionpath"]
            stored = json.loads(driver.execute_script("return document.getElementById('positions').textContent;"))
            others = [int(n) for n, p in stored.items() if int(n) not in solution and not p["won"]]
            for n, board in ((others[0], False), (0, True), (others[-1], False)):
                number = driver.find_element("id", "number")
                number.clear()
                number.send_keys(str(n) + "\n")
                WebDriverWait(driver, 5).until(lambda d: d.find_element("id", "title").text == "Position #%d" % n)
                check(driver.find_element("id", "board").is_displayed() == board,
                      "position #%d %s its board" % (n, "shows" if board else "does not show"))
                check(driver.find_element("id", "noboard").is_displayed() != board,
                      "position #%d %s that the page holds no board" % (n, "does not say" if board else "says"))
            fetchednothing(driver, page)

            # With the table: the heat map, its cells, and the moves to a win.
            table = json.loads(run([tessolve, "--table", "--json", LARGER], work))
            run([tessgraph, "--depth", "4", "--html", "table.html", LARGER], work)
            page = "file://" + os.path.join(work, "table.html")
            driver.get_log("performance")
            driver.get(page)
            WebDriverWait(driver, 20).until(lambda d: d.execute_script("return document.readyState") == "complete")
            counts = driver.execute_script(
                "return [...document.querySelectorAll('#heatmap rect.cell')].map((c) => Number(c.dataset.count));")
            check(sum(counts) == table["positions"], "the heat map's cells hold the table's %d positions: %d"
                  % (table["positions"], sum(counts)))
            start = driver.find_element("css selector", "#heatmap rect.cell[data-depth='0']:not(.dead)")
            driver.execute_script("arguments[0].scrollIntoView();", start)
            ActionChains(driver).move_to_element(start).click().perform()
            WebDriverWait(driver, 5).until(lambda d: d.find_element("id", "cellfacts").text != "")
            facts = driver.find_element("id", "cellfacts").text
            check(facts.startswith("1 position of the table, 0 moves from the start, %d moves to a win; 1 drawn here"
                                   % table["shortest"]), "the start's cell: " + facts)
            listed = [li.text for li in driver.find_elements("css selector", "#cellpositions li")]
            check(listed == ["#0"], "the start's cell lists the start: %r" % listed)
            driver.find_element("css selector", "#cellpositions a").click()
            WebDriverWait(driver, 5).until(lambda d: d.find_element("id", "title").text == "Position #0")
            check(("%d moves to a win" % table["shortest"]) in driver.find_element("id", "facts").text,
                  "the start says its moves to a win: " + driver.find_element("id", "facts").text)
            moves = [li.text for li in driver.find_elements("css selector", "#out li")]
            best = [li.text for li in driver.find_elements("css selector", "#out li.best")]
            nearer = "%d moves to a win" % (table["shortest"] - 1)
            check(all(re.search(r", ([0-9]+ moves? to a win|no win|won)", m) for m in moves),
                  "every move says its moves to a win: %r" % moves)
            check(best and best == [m for m in moves if nearer in m] and all("on a shortest solution" in m for m in best),
                  "the moves one nearer a win are marked: %r" % best)
            fetchednothing(driver, page)
        finally:
            driver.quit()


if __name__ == "__main__":
    main()
    if failures:
        sys.exit(1)
    print("The graph page passed.")
