#!/usr/bin/env python3
"""Compares what the window shows on the X screen with a headless shot.

    screen_match.py match CAPTURE REFERENCE WINDOW [REGION] MIN
        Finds the reference picture inside the window's area of the capture
        (the window scales it by a whole factor and may letterbox it to 4:3),
        samples the capture at the centre of every scaled reference pixel and
        prints the fraction of pixels of exactly the reference's colour.
        Exit 0 when that fraction is at least MIN.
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
    own size or of its 4:3 size, and the largest 4:3 box, each centred or in
    the top left corner."""
    _, _, ww, wh = window
    sizes = set()
    for k in range(1, 9):
        sizes.add((ref.width * k, ref.height * k))
        sizes.add((ref.width * k, ref.width * k * 3 // 4))
    box_w = min(ww, wh * 4 // 3)
    sizes.add((box_w, box_w * 3 // 4))
    sizes.add((ww, wh))
    for cw, ch in sizes:
        if cw <= ww and ch <= wh:
            yield ((ww - cw) // 2, (wh - ch) // 2, cw, ch)
            yield (0, 0, cw, ch)


def score(capture, ref, window, rect, region, step):
    wx, wy, _, _ = window
    left, top, cw, ch = rect
    x0, y0, x1, y1 = region
    same = total = 0
    for y in range(y0, y1, step):
        cy = wy + top + (2 * y + 1) * ch // (2 * ref.height)
        for x in range(x0, x1, step):
            cx = wx + left + (2 * x + 1) * cw // (2 * ref.width)
            total += 1
            if 0 <= cx < capture.width and 0 <= cy < capture.height:
                same += capture.pixel(cx, cy) == ref.pixel(x, y)
    return same / max(1, total)


def match(capture_path, ref_path, window_text, rest):
    capture, ref = Image(capture_path), Image(ref_path)
    window = parse_box(window_text)
    region = parse_box(rest[0]) if len(rest) > 1 else [0, 0, ref.width, ref.height]
    minimum = float(rest[-1])
    whole = [0, 0, ref.width, ref.height]
    best = max(candidate_rects(window, ref), key=lambda r: score(capture, ref, window, r, whole, 8))
    fraction = score(capture, ref, window, best, region, 1)
    print("match %.4f in region %s, picture at %s of window %s" % (fraction, region, best, window))
    return 0 if fraction >= minimum else 1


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
    if mode == "differ":
        return differ(*args)
    raise SystemExit("unknown mode " + mode)


if __name__ == "__main__":
    sys.exit(main())
