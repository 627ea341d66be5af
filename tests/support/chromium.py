"""What the browser tests and the web benchmark share: Debian's headless
Chromium driven through selenium (python3-selenium, which only
/usr/bin/python3 has) and its chromedriver, and a reader of the PNG files
that the viewer writes.

Chromium runs with a profile of its own and without the connections it
would make on its own account, which a closed network refuses; as root it
needs --no-sandbox, and only then is it given."""

import os
import shutil
import struct
import zlib

FLAGS = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"]
CHROMEDRIVER = "/usr/bin/chromedriver"


def chromiumpath():
    """The chromium on the PATH, else Debian's, or None."""
    found = shutil.which("chromium") or "/usr/bin/chromium"
    return found if os.path.exists(found) else None


def chromium(profile, window=None, scripttimeout=None, logs=False):
    """A headless Chromium on the profile folder PROFILE: WINDOW a
    "WIDTH,HEIGHT", SCRIPTTIMEOUT seconds for execute_async_script, LOGS the
    performance and console logs kept for reading back."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    options = webdriver.ChromeOptions()
    options.binary_location = chromiumpath() or "/usr/bin/chromium"
    for flag in FLAGS + ["--user-data-dir=" + profile] + (["--window-size=" + window] if window else []):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    if logs:
        options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
    driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
    if scripttimeout:
        driver.set_script_timeout(scripttimeout)
    return driver


def pngpixels(data):
    """The width, height and pixels of a PNG of 8-bit palette or RGB pixels
    without interlacing, the kinds the viewer writes: RGB bytes, and for a
    palette image also its palette indexes (else None)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at = 8
    idat = b""
    palette = None
    width = height = colour = 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 3) or interlace:
                raise ValueError("not an 8-bit palette or RGB PNG without interlacing")
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    step = 3 if colour == 2 else 1
    stride = width * step
    raw = zlib.decompress(idat)
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for x in range(stride):
            left = row[x - step] if x >= step else 0
            up = previous[x]
            corner = previous[x - step] if x >= step else 0
            if kind == 1:
                row[x] = (row[x] + left) & 255
            elif kind == 2:
                row[x] = (row[x] + up) & 255
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                guess = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                row[x] = (row[x] + guess) & 255
        rows.append(bytes(row))
        previous = row
    pixels = b"".join(rows)
    if colour == 3:
        return width, height, b"".join(palette[3 * i:3 * i + 3] for i in pixels), pixels
    return width, height, pixels, None
