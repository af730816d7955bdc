#!/usr/bin/python3
"""The page in a real browser: headless chromium driven through selenium.

    browser_test.py BUILD_WEB_DIR ZIRCONIA_BINARY SAMPLES_DIR [--screenshot FILE.png]

Serves BUILD_WEB_DIR on 127.0.0.1 only and checks that the page boots the
program to the file list, that the canvas equals the headless front end's
shots of the same screens pixel for pixel (the list with the samples' SAUCE
titles, a PCBoard screen, an ANSI piece, a GIF picture, a member of an
uploaded ZIP, the list again after Esc), that scrolling presents every
70 Hz frame, and that the page stays within its size and start-up budgets.
--screenshot saves the page showing the file list (the README's picture).
Exit 77 (skipped) with a message when chromium, chromedriver, selenium or
the web build is missing.
"""

import base64
import functools
import gzip
import http.server
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zipfile
import zlib

SKIP = 77
SIZE_BUDGET = 3 * 1024 * 1024  # wasm + JS, gzip-compressed
STARTUP_BUDGET_MS = 1000       # page opened -> the list, less the program's own start-up time
PHASES = 4                     # headless shots 8 frames apart: cursor and blink phases


def skip(message):
    print("SKIP: " + message)
    sys.exit(SKIP)


def read_png(path):
    """(width, height, RGB bytes) of an 8-bit RGB or RGBA PNG."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, width, height, channels = 8, b"", 0, 0, 3
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), "unexpected PNG format in " + path
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        rows.append(bytes(line))
        previous = line
    pixels = b"".join(rows)
    if channels == 4:
        pixels = b"".join(pixels[i:i + 3] for i in range(0, len(pixels), 4))
    return width, height, pixels


class Headless:
    """Reference shots from the native binary's headless front end."""

    def __init__(self, binary, work):
        self.binary, self.work, self.count = binary, work, 0

    def shots(self, directory, keys):
        """Runs `keys` (after the list is up), then shoots PHASES frames 8 apart."""
        self.count += 1
        names = [os.path.join(self.work, "ref%d_%d.png" % (self.count, i)) for i in range(PHASES)]
        script = "idle " + keys + " " + " wait:8 ".join("shot:" + n for n in names)
        result = subprocess.run(
            [self.binary, "--headless", "--stall-limit", "5", "--keys", script, directory],
            capture_output=True, text=True, timeout=120)
        # The run ends when the script is used up (125), or by the watchdog
        # (124) in a viewer that polls the keys rather than waiting for one.
        if result.returncode not in (0, 124, 125) or not all(os.path.exists(n) for n in names):
            raise AssertionError("headless run failed (%d): %s" % (result.returncode, result.stderr))
        return [read_png(n) for n in names]


class Page:
    def __init__(self, driver):
        self.driver = driver

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def canvas(self):
        width, height, data = self.js("""
            const c = document.getElementById('screen');
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            let s = '';
            for (let i = 0; i < d.length; i += 4)
              s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
            return [c.width, c.height, btoa(s)];""")
        return width, height, base64.b64decode(data)

    def check_view(self, what):
        """The shown picture: 4:3, every scan line the same whole number of lines."""
        view_w, view_h, width, height = self.js("""
            const v = document.getElementById('view'), s = document.getElementById('screen');
            return [v.width, v.height, s.width, s.height];""")
        assert view_h % height == 0 and view_h >= height, \
            "%s: %d scan lines shown on %d lines" % (what, height, view_h)
        assert abs(view_w * 3 - view_h * 4) <= 4, "%s: shown %dx%d, not 4:3" % (what, view_w, view_h)
        print("ok - %s: %dx%d shown at %dx%d (%d lines per scan line)" %
              (what, width, height, view_w, view_h, view_h // height))

    def keys(self, *names, hold=0.05):
        from selenium.webdriver.common.action_chains import ActionChains
        for name in names:
            chain = ActionChains(self.driver)
            chain.key_down(name).pause(hold).key_up(name).pause(0.12).perform()

    def keys_when_idle(self, *names, timeout=20):
        """Presses each key once the program blocks on the keyboard again."""
        for name in names:
            deadline = time.time() + timeout
            while not self.js("return window.zcStartup.blocked"):
                assert time.time() < deadline, "the program never came back to the keyboard"
                time.sleep(0.05)
            self.keys(name)

    def wait_for(self, references, what, timeout=20):
        """Waits until the canvas equals one of the reference pictures."""
        deadline = time.time() + timeout
        best = None
        while time.time() < deadline:
            width, height, pixels = self.canvas()
            for ref_width, ref_height, ref in references:
                if (width, height) == (ref_width, ref_height):
                    if pixels == ref:
                        print("ok - %s: the canvas equals the headless shot (%dx%d)" %
                              (what, width, height))
                        return
                    diff = sum(1 for i in range(0, len(ref), 3) if ref[i:i + 3] != pixels[i:i + 3])
                    best = diff if best is None else min(best, diff)
            time.sleep(0.2)
        raise AssertionError("%s: the canvas never equalled the headless shot (%s pixels differ, "
                             "canvas %dx%d, shot %dx%d)" % (what, best, width, height,
                                                            references[0][0], references[0][1]))


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(directory):
    handler = functools.partial(QuietHandler, directory=directory)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def check_size(web):
    total = 0
    for name in ("zirconia.wasm", "zirconia.js", "page.js"):
        total += len(gzip.compress(open(os.path.join(web, name), "rb").read(), 9))
    print("page size: %d bytes gzip-compressed (budget %d)" % (total, SIZE_BUDGET))
    assert total <= SIZE_BUDGET, "the page is over its size budget"


def check_scroll_frames(page):
    """Holding Down on a long ANSI piece presents every frame on time."""
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    start = page.js("return window.zcFrameLog.length")
    ActionChains(page.driver).key_down(Keys.DOWN).pause(1.5).key_up(Keys.DOWN).perform()
    log = page.js("return window.zcFrameLog.slice(arguments[0])", start)
    changed = [entry for entry in log if entry["changed"]]
    assert len(changed) > 60, "scrolling changed only %d frames" % len(changed)
    first, last = changed[0]["frame"], changed[-1]["frame"]
    frames = [entry["frame"] for entry in log if first <= entry["frame"] <= last]
    missing = sorted(set(range(int(first), int(last) + 1)) - set(int(f) for f in frames))
    late = [e for e in log if first <= e["frame"] <= last and e["begin"] > (e["frame"] + 1) * 1000 / 70]
    spans = [e["end"] - e["begin"] for e in log if first <= e["frame"] <= last]
    print("scroll: frames %d..%d presented, %d missing, %d begun after their frame ended; "
          "presenting took %.2f ms on average, %.2f ms at most" %
          (first, last, len(missing), len(late), sum(spans) / len(spans), max(spans)))
    assert not missing, "dropped frames while scrolling: %s" % missing[:20]
    assert not late, "frames presented late while scrolling: %s" % late[:5]


def main():
    arguments = sys.argv[1:]
    screenshot = None
    if len(arguments) == 5 and arguments[3] == "--screenshot":
        screenshot = os.path.abspath(arguments[4])
        arguments = arguments[:3]
    if len(arguments) != 3:
        print(__doc__)
        return 2
    web, binary, samples = (os.path.abspath(a) for a in arguments)
    if not os.path.exists(os.path.join(web, "zirconia.wasm")):
        skip("no web build in %s (scripts/build-web.sh needs emscripten)" % web)
    chromium = shutil.which("chromium")
    chromedriver = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    if chromium is None or not os.path.exists(chromedriver):
        skip("chromium or chromium-driver is not installed")
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.options import Options
        from selenium.webdriver.chrome.service import Service
        from selenium.webdriver.common.keys import Keys
    except ImportError:
        skip("python3-selenium is not installed")

    check_size(web)
    work = tempfile.mkdtemp(prefix="zc-browser-")
    headless = Headless(binary, work)
    pack_dir = os.path.join(work, "pack")
    os.mkdir(pack_dir)
    pack = os.path.join(pack_dir, "PACK.ZIP")
    with zipfile.ZipFile(pack, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.write(os.path.join(samples, "WELCOME.ANS"), "WELCOME.ANS")
        archive.write(os.path.join(samples, "ICE.IDF"), "ART/ICE.IDF")

    pack7z = None
    if shutil.which("7z"):
        pack7z = os.path.join(pack_dir, "PACK.7Z")
        subprocess.run(["7z", "a", "-bd", "-y", pack7z, os.path.join(samples, "MORE", "NIGHT.ANS")],
                       check=True, capture_output=True, timeout=60)

    server = serve(web)
    options = Options()
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1200,1050",
                     "--disable-background-timer-throttling", "--disable-renderer-backgrounding"):
        options.add_argument(argument)
    options.binary_location = chromium
    driver = webdriver.Chrome(service=Service(chromedriver), options=options)
    try:
        page = Page(driver)
        driver.get("http://127.0.0.1:%d/index.html" % server.server_address[1])
        deadline = time.time() + 30
        while page.js("return window.zcStartup.listAt") is None:
            assert time.time() < deadline, "the page never reached the file list"
            time.sleep(0.05)
        first_frame, list_at, program_ms = page.js(
            "const s = window.zcStartup; return [s.firstFrameAt, s.listAt, s.listMachineMs]")
        # The program's start-up report pauses and fades for about 3 s of its
        # own clock in every front end; the page's part is the rest.
        print("start-up: first frame %.0f ms, file list %.0f ms after the page opened, of which "
              "%.0f ms the program's own start-up on the machine's clock: the page's part %.0f ms"
              % (first_frame, list_at, program_ms, list_at - program_ms))
        assert list_at - program_ms <= STARTUP_BUDGET_MS, "the page's start-up is over its budget"

        page.wait_for(headless.shots(samples, ""), "the file list")
        page.check_view("the file list")
        if screenshot:
            driver.save_screenshot(screenshot)
        assert driver.title.startswith("ZiRCoNiA"), driver.title
        # F1 is the program's, not the browser's.
        page.keys(Keys.F1)
        page.wait_for(headless.shots(samples, "F1 idle"), "the help screen (F1)")
        page.keys_when_idle(Keys.ESCAPE)
        page.wait_for(headless.shots(samples, "F1 idle Esc idle"), "the list after the help")
        page.keys_when_idle(Keys.DOWN, Keys.DOWN, Keys.ENTER)
        page.wait_for(headless.shots(samples, "Down Down Enter wait:140"), "BOARD.PCB opened")
        assert "BOARD.PCB" in driver.title, "the title names no piece: " + driver.title
        page.keys(Keys.ESCAPE)
        page.wait_for(headless.shots(samples, "Down Down Enter wait:140 Esc idle"), "the list after Esc")

        page.keys(*"MANDEL", Keys.ENTER)
        page.wait_for(headless.shots(samples, '"MANDEL" Enter wait:140'), "MANDEL.GIF opened")
        page.check_view("MANDEL.GIF")
        page.keys(Keys.ESCAPE)
        page.keys(*"TOWER", Keys.ENTER)
        page.wait_for(headless.shots(samples, '"TOWER" Enter wait:140'), "TOWER.ANS opened")
        check_scroll_frames(page)
        page.keys(Keys.ESCAPE)

        # Both archives uploaded at once: PACK.7Z, then PACK.ZIP in the list.
        uploads = [pack] + ([pack7z] if pack7z else [])
        driver.find_element("id", "pick-files").send_keys("\n".join(uploads))
        page.wait_for(headless.shots(pack_dir, ""), "the uploaded archives' directory")
        zip_keys = "Down Down Enter idle" if pack7z else "Down Enter idle"
        page.keys(*([Keys.DOWN] * (2 if pack7z else 1)), Keys.ENTER)
        page.wait_for(headless.shots(pack_dir, zip_keys), "inside PACK.ZIP")
        page.keys(Keys.DOWN, Keys.DOWN, Keys.ENTER)
        member_keys = zip_keys + " Down Down Enter wait:140"
        page.wait_for(headless.shots(pack_dir, member_keys), "WELCOME.ANS from PACK.ZIP")
        assert "WELCOME.ANS" in driver.title, "the title names no piece: " + driver.title
        page.keys(Keys.ESCAPE)
        back_keys = member_keys + " Esc idle"
        page.wait_for(headless.shots(pack_dir, back_keys), "the archive's list after Esc")
        if pack7z:
            # Up out of the ZIP, into the 7z, open its one member; each key
            # once the program waits for one again, as `idle` does.
            for keys in ((Keys.HOME, Keys.ENTER), (Keys.HOME, Keys.DOWN, Keys.ENTER),
                         (Keys.DOWN, Keys.ENTER)):
                page.keys_when_idle(*keys)
            page.wait_for(headless.shots(pack_dir, back_keys + " Home Enter idle Home Down Enter idle "
                                         "Down Enter wait:140"), "NIGHT.ANS from PACK.7Z")
        else:
            print("SKIP: no 7z tool; the 7z archive is not checked")
        # A second upload takes the first one's place.
        single_dir = os.path.join(work, "single")
        os.mkdir(single_dir)
        shutil.copy(os.path.join(samples, "MORE", "CHARSET.ANS"), single_dir)
        driver.find_element("id", "pick-files").send_keys(os.path.join(single_dir, "CHARSET.ANS"))
        page.wait_for(headless.shots(single_dir, ""), "a second upload's directory")
        print("ok - every check passed")
        return 0
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
