#!/usr/bin/env python3
"""Compares what the window shows on the X screen with a headless shot.

    screen_match.py match CAPTURE REFERENCE WINDOW [REGION] MIN
        Finds the reference picture inside the window's area of the capture
        (the window gives each of its lines a whole number of screen lines,
        at the mode's display aspect, centred), samples the capture at the
        centre of every scaled reference pixel and prints the fraction of
        pixels of exactly the reference's colour. Pixels beside a different
        colour on their row are left out: the window's smooth horizontal
        scale may blend those with their neighbours. Exit 0 when that
        fraction is at least MIN.
    screen_match.py lines CAPTURE REFERENCE WINDOW ASPECT
        Finds the reference picture as `match` does and checks that it is
        shown as a monitor would: every reference line covers the same whole
        number of screen lines (the screen lines of one reference line are
        identical, and two reference lines that differ stay apart), and the
        picture's shape is ASPECT (W:H, to a pixel). Exit 0 when both hold.
    screen_match.py differ CAPTURE_A CAPTURE_B WINDOW MIN
        Prints the fraction of the window's pixels that differ between two
        captures; exit 0 when it is at least MIN.

WINDOW is X,Y,W,H of the window's inside on the X screen; REGION is x0,y0,x1,y1
in reference pixels (default: all of it). Images are read through
ImageMagick's convert.
"""

import subprocess
import sys


class Image:
    def __init__(self, path):
        data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                              capture_output=True).stdout
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace() or data[pos:pos + 1] == b"#":
                if data[pos:pos + 1] == b"#":  # a comment runs to the end of its line
                    pos = data.index(b"\n", pos)
                pos += 1
            start = pos
            while not data[pos:pos + 1].isspace():
                pos += 1
            fields.append(data[start:pos])
        self.width, self.height = int(fields[1]), int(fields[2])
        self.rgb = data[pos + 1:pos + 1 + self.width * self.height * 3]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return self.rgb[i:i + 3]


def parse_box(text):
    return [int(v) for v in text.split(",")]


def candidate_rects(window, ref):
    """Places where the window may show the reference: whole factors of its
    own size, and whole lines per reference line at 4:3 or 5:4, centred or
    in the top left corner."""
    _, _, ww, wh = window
    sizes = set()
    for k in range(1, 9):
        h = ref.height * k
        sizes.add((ref.width * k, h))
        sizes.add(((h * 8 + 3) // 6, h))
        sizes.add(((h * 10 + 4) // 8, h))
    box_w = min(ww, wh * 4 // 3)
    sizes.add((box_w, box_w * 3 // 4))
    for cw, ch in sizes:
        if cw <= ww and ch <= wh:
            yield ((ww - cw) // 2, (wh - ch) // 2, cw, ch)
            yield (0, 0, cw, ch)


def interior(ref, x, y):
    """True when the pixel's left and right neighbours have its colour."""
    here = ref.pixel(x, y)
    return (x == 0 or ref.pixel(x - 1, y) == here) and \
        (x + 1 == ref.width or ref.pixel(x + 1, y) == here)


def score(capture, ref, window, rect, region, step):
    wx, wy, _, _ = window
    left, top, cw, ch = rect
    x0, y0, x1, y1 = region
    same = total = 0
    for y in range(y0, y1, step):
        cy = wy + top + (2 * y + 1) * ch // (2 * ref.height)
        for x in range(x0, x1, step):
            if not interior(ref, x, y):
                continue
            cx = wx + left + (2 * x + 1) * cw // (2 * ref.width)
            total += 1
            if 0 <= cx < capture.width and 0 <= cy < capture.height:
                same += capture.pixel(cx, cy) == ref.pixel(x, y)
    return same / max(1, total)


def best_rect(capture, ref, window):
    whole = [0, 0, ref.width, ref.height]
    return max(candidate_rects(window, ref), key=lambda r: score(capture, ref, window, r, whole, 8))


def match(capture_path, ref_path, window_text, rest):
    capture, ref = Image(capture_path), Image(ref_path)
    window = parse_box(window_text)
    region = parse_box(rest[0]) if len(rest) > 1 else [0, 0, ref.width, ref.height]
    minimum = float(rest[-1])
    best = best_rect(capture, ref, window)
    fraction = score(capture, ref, window, best, region, 1)
    print("match %.4f in region %s, picture at %s of window %s" % (fraction, region, best, window))
    return 0 if fraction >= minimum else 1


def lines(capture_path, ref_path, window_text, aspect_text):
    capture, ref = Image(capture_path), Image(ref_path)
    window = parse_box(window_text)
    wx, wy, _, _ = window
    left, top, cw, ch = best_rect(capture, ref, window)
    fraction = score(capture, ref, window, (left, top, cw, ch), [0, 0, ref.width, ref.height], 2)
    across, down = (int(v) for v in aspect_text.split(":"))
    problems = []
    if fraction < 0.98:
        problems.append("the picture is not there (match %.4f)" % fraction)
    if abs(cw * down - ch * across) > max(across, down):
        problems.append("shape %dx%d is not %s" % (cw, ch, aspect_text))
    if ch % ref.height:
        problems.append("%d screen lines for %d lines" % (ch, ref.height))
    k = max(1, ch // ref.height)

    def row(y):
        start = ((wy + top + y) * capture.width + wx + left) * 3
        return capture.rgb[start:start + cw * 3]

    torn = merged = 0
    for y in range(ref.height):
        first = row(y * k)
        torn += any(row(y * k + i) != first for i in range(1, k))
        if y + 1 < ref.height:
            ref_differs = any(ref.pixel(x, y) != ref.pixel(x, y + 1) for x in range(ref.width))
            merged += ref_differs and row(y * k + k) == first
    if torn:
        problems.append("%d lines whose screen lines differ" % torn)
    if merged:
        problems.append("%d pairs of different lines shown alike" % merged)
    print("%d screen lines per line, picture %dx%d at %d,%d of window %s%s" %
          (k, cw, ch, left, top, window, ": " + "; ".join(problems) if problems else ""))
    return 1 if problems else 0


def differ(path_a, path_b, window_text, minimum):
    a, b = Image(path_a), Image(path_b)
    wx, wy, ww, wh = parse_box(window_text)
    changed = total = 0
    for y in range(wy, min(wy + wh, a.height, b.height), 2):
        for x in range(wx, min(wx + ww, a.width, b.width), 2):
            total += 1
            changed += a.pixel(x, y) != b.pixel(x, y)
    fraction = changed / max(1, total)
    print("differ %.4f" % fraction)
    return 0 if fraction >= float(minimum) else 1


def main():
    mode, args = sys.argv[1], sys.argv[2:]
    if mode == "match":
        return match(args[0], args[1], args[2], args[3:])
    if mode == "lines":
        return lines(*args)
    if mode == "differ":
        return differ(*args)
    raise SystemExit("unknown mode " + mode)


if __name__ == "__main__":
    sys.exit(main())
