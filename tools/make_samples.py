#!/usr/bin/env python3
"""Makes the sample gallery in samples/, or checks it.

    python3 tools/make_samples.py [OUTDIR]        write the gallery (default samples/)
    python3 tools/make_samples.py --check [DIR]   check a written gallery

Every byte comes from sample_art.py and sample_formats.py beside this file;
the output is the same on every run. The check regenerates the gallery and
compares it byte for byte, has decoders nobody here wrote (ImageMagick's
identify, netpbm's giftopnm, pcxtoppm and bmptoppm) decode every picture to
the exact colours drawn, and reads the SAUCE record behind every ANSI piece
and GIF.
It exits 77 when one of those tools is missing.
"""

import os
import shutil
import struct
import subprocess
import sys

sys.dont_write_bytecode = True  # keep tools/ free of __pycache__
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import sample_art as art  # noqa: E402
from sample_formats import (bmp_bytes, gif_bytes, pcx_bytes, sauce_tail,  # noqa: E402
                            AUTHOR)


def greyscale():
    return [(i, i, i) for i in range(256)]


def gif_with_sauce(title, **options):
    def encode(pic):
        data = gif_bytes(pic, **options)
        return data + sauce_tail(title, len(data), pic.height, data_type=2, file_type=0,
                                 width=pic.width)
    return encode


# Pictures: (name, drawing, encoder, size). PCX keeps its palette in the last
# 768 bytes and BMP readers expect nothing after the rows, so only the GIFs
# carry a SAUCE record (data type 2, file type 0) behind their trailer.
PICTURES = [
    ("PLASMA.GIF", art.plasma,
     gif_with_sauce("Plasma 320x200", version="89a", comment="plasma for the ZiRCoNiA gallery"),
     (320, 200)),
    ("MANDEL.GIF", art.mandelbrot,
     gif_with_sauce("Mandel 640x480", version="87a", interlaced=True), (640, 480)),
    ("COPPER.PCX", art.copper, pcx_bytes, (800, 600)),
    ("CHECKER.GIF", art.checker, gif_with_sauce("Checker 1024x768", version="89a"),
     (1024, 768)),
    ("SUNSET.BMP", art.sunset, bmp_bytes, (1280, 1024)),
    ("MORE/TUNNEL.GIF", art.tunnel,
     gif_with_sauce("Tunnel 640x400", version="87a", local_palette=greyscale()), (640, 400)),
    ("MORE/JULIA.PCX", art.julia, pcx_bytes, (320, 200)),
    ("MORE/WAVES.BMP", art.waves, bmp_bytes, (640, 480)),
]

# ANSI pieces: (name, drawing, lines).
ANSI = [
    ("WELCOME.ANS", art.welcome, 25),
    ("PALETTE.ANS", art.palette_chart, 25),
    ("TOWER.ANS", art.tower, 420),
    ("MORE/NIGHT.ANS", art.night, 50),
    ("MORE/CHARSET.ANS", art.charset, 25),
]

# Binary text art: (name, drawing).
# Binary text art: (name, drawing, SAUCE data type, file type, TInfo1, TInfo2).
BINARY_ART = [
    ("WIDE.BIN", art.wide_landscape, (5, 80, 0, 0)),
    ("OWNFONT.XB", art.own_font, (6, 0, 80, 25)),
    ("SEA.ADF", art.adf_shades, (0, 0, 0, 25)),
    ("ICE.IDF", art.ice_chart, (0, 0, 0, 25)),
    ("BOARD.PCB", art.bbs_menu, (1, 4, 80, 20)),
]

TEXTS = [("README.TXT", lambda: art.README.replace("\n", "\r\n").encode("ascii"))]


def build_all():
    """(name, bytes, picture or None) for every file of the gallery."""
    files = []
    for name, draw, encode, _ in PICTURES:
        pic = draw()
        files.append((name, encode(pic), pic))
    for name, draw, _ in ANSI:
        files.append((name, draw(), None))
    for name, draw, _ in BINARY_ART:
        files.append((name, draw(), None))
    for name, make in TEXTS:
        files.append((name, make(), None))
    return files


def path_of(root, name):
    return os.path.join(root, *name.split("/"))


def write(outdir):
    for name, data, _ in build_all():
        path = path_of(outdir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        print("%-18s %8d bytes" % (name, len(data)))


# ----------------------------------------------------------------------------
# The check.

DECODERS = {".GIF": ["giftopnm"], ".PCX": ["pcxtoppm"], ".BMP": ["bmptoppm", "-quiet"]}


def run(command, path):
    result = subprocess.run(command + [path], capture_output=True)
    return result.returncode, result.stdout, result.stderr.decode(errors="replace").strip()


def parse_ppm(data):
    """Width, height and RGB bytes of a binary PPM (P6, maxval 255)."""
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("not an 8-bit P6 image")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:pos + 1 + width * height * 3]


def check_picture(path, name, pic, size):
    problems = []
    code, out, err = run(["identify", "-format", "%m %w %h"], path)
    kind = {".GIF": "GIF", ".PCX": "PCX", ".BMP": "BMP3"}[name[-4:]]
    if code != 0 or err or out.decode().split() != [kind, str(size[0]), str(size[1])]:
        problems.append("identify: %r %s" % (out.decode(), err))
    code, out, err = run(DECODERS[name[-4:]], path)
    if code != 0 or err:
        problems.append("%s failed: %s" % (DECODERS[name[-4:]][0], err))
        return problems
    width, height, rgb = parse_ppm(out)
    if (width, height) != size:
        problems.append("decoded as %dx%d" % (width, height))
    expected = b"".join(bytes(pic.palette[i]) for i in pic.pixels)
    if rgb != expected:
        first = next(i for i in range(min(len(rgb), len(expected))) if rgb[i] != expected[i])
        problems.append("colours differ from the drawing at pixel %d" % (first // 3))
    return problems


def check_sauce(data, types):
    """The SAUCE record at the end: Ctrl-Z (and any comment block) before it,
    FileSize up to the Ctrl-Z, the expected (DataType, FileType, TInfo1,
    TInfo2), our author, and a title that fits the list's 16 columns."""
    problems = []
    record = data[-128:]
    if record[:7] != b"SAUCE00":
        return ["no SAUCE record at the end"]
    title = record[7:42].decode("cp437").rstrip()
    author = record[42:62].decode("cp437").rstrip()
    size, data_type, file_type, tinfo1, tinfo2 = struct.unpack("<IBBHH", record[90:100])
    comments = record[104]
    eof = len(data) - 128 - (5 + 64 * comments if comments else 0) - 1
    if data[eof] != 0x1A or (types[0] == 1 and data.index(0x1A) != eof):
        problems.append("Ctrl-Z is not the one byte before the SAUCE data")
    if comments and data[eof + 1:eof + 6] != b"COMNT":
        problems.append("comment block missing")
    if size != eof:
        problems.append("FileSize %d, the data ends at %d" % (size, eof))
    if (data_type, file_type, tinfo1, tinfo2) != types:
        problems.append("types and sizes %r, expected %r" % ((data_type, file_type, tinfo1, tinfo2),
                                                            types))
    if not 0 < len(title) <= 16 or author != AUTHOR:
        problems.append("title %r, author %r" % (title, author))
    return problems


def check(root):
    missing = [t for t in ("identify", "giftopnm", "pcxtoppm", "bmptoppm") if not shutil.which(t)]
    if missing:
        print("skipped: %s not installed" % ", ".join(missing))
        return 77
    lines = {name: n for name, _, n in ANSI}
    binary = {name: types for name, _, types in BINARY_ART}
    sizes = {name: size for name, _, _, size in PICTURES}
    failures = 0
    for name, data, pic in build_all():
        path = path_of(root, name)
        problems = []
        if not os.path.isfile(path):
            problems.append("missing")
        else:
            with open(path, "rb") as f:
                on_disk = f.read()
            if on_disk != data:
                problems.append("differs from what tools/make_samples.py makes")
            if pic is not None:
                problems += check_picture(path, name, pic, sizes[name])
                if name.endswith(".GIF"):
                    problems += check_sauce(on_disk, (2, 0) + sizes[name])
            elif name in lines:
                problems += check_sauce(on_disk, (1, 1, 80, lines[name]))
            elif name in binary:
                problems += check_sauce(on_disk, binary[name])
        for problem in problems:
            print("%s: %s" % (name, problem))
        failures += bool(problems)
    total = len(PICTURES) + len(ANSI) + len(BINARY_ART) + len(TEXTS)
    print("%d files checked, %d with problems" % (total, failures))
    return 1 if failures else 0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "samples")
    args = sys.argv[1:]
    if args[:1] == ["--check"]:
        sys.exit(check(args[1] if len(args) > 1 else default))
    write(args[0] if args else default)


if __name__ == "__main__":
    main()
