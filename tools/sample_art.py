"""The drawings of the sample gallery: ANSI pieces made on a cell canvas and
256-colour pictures (plasma, fractals, raster bars, a checkerboard, a
sunset, a tunnel, waves), all computed here."""

import math
import random

from sample_formats import (adf_file, bin_file, cell_font, ega_palette64, idf_file,  # noqa: F401
                            pcboard_file, xbin_file)
from sample_formats import (Canvas, Picture, ansi_bytes, ansi_file, cp, is_blank, ramp,
                            sauce_tail, sgr, text_width)

# ----------------------------------------------------------------------------
# The ANSI pieces.

SHADES = "░▒▓█"


def welcome():
    c = Canvas(25)
    for col in range(80):
        wave = math.sin(col * 0.21) + math.sin(col * 0.07 + 1.0)
        level = int((wave + 2) * 1.99)  # 0..7
        c.put(0, col, SHADES[min(3, level // 2)], 0x19 if level >= 4 else 0x01)
        c.put(1, col, SHADES[max(0, 3 - level // 2)], 0x01)
        if col < 79:
            c.put(24, col, SHADES[min(3, level // 2)], 0x19 if level >= 4 else 0x01)
    title = "ZiRCoNiA"
    left = (80 - text_width(title)) // 2
    shadow = Canvas(4)
    shadow.big_text(0, 0, title, [0x08] * 4)
    for r in range(4):
        for col in range(80):
            if not is_blank(shadow.get(r, col)):
                c.put(3 + r + 1, left + col + 1, "░", 0x08)
    c.big_text(3, left, title, [0x0F, 0x0B, 0x03, 0x09])
    sub = "text-mode art and 256-colour pictures, full screen"
    c.text(8, (80 - len(sub)) // 2, sub, 0x07)
    # Double frame with two panels.
    top, bottom, lft, rgt, mid = 10, 22, 1, 78, 44
    for col in range(lft + 1, rgt):
        c.put(top, col, "═", 0x03)
        c.put(bottom, col, "═", 0x03)
    for row in range(top + 1, bottom):
        c.put(row, lft, "║", 0x03)
        c.put(row, rgt, "║", 0x03)
        c.put(row, mid, "│", 0x03)
    for row, col, ch in ((top, lft, "╔"), (top, rgt, "╗"), (bottom, lft, "╚"),
                         (bottom, rgt, "╝"), (top, mid, "╤"), (bottom, mid, "╧")):
        c.put(row, col, ch, 0x03)
    c.text(top, lft + 3, "[ the gallery ]", 0x03)
    c.text(top, lft + 5, "the gallery", 0x0E)
    c.text(top, mid + 3, "[ keys ]", 0x03)
    c.text(top, mid + 5, "keys", 0x0E)
    note = "drawn by tools/make_samples.py"
    c.text(23, (80 - len(note)) // 2, note, 0x08)
    files = [
        ("WELCOME.ANS", "this screen"),
        ("PALETTE.ANS", "colours and shades"),
        ("TOWER.ANS", "a tall piece to scroll"),
        ("PLASMA.GIF", "320x200, GIF89a"),
        ("MANDEL.GIF", "640x480, interlaced"),
        ("COPPER.PCX", "800x600, PCX"),
        ("CHECKER.GIF", "1024x768, GIF89a"),
        ("SUNSET.BMP", "1280x1024, BMP"),
        ("README.TXT", "how this was made"),
        ("MORE", "80x50 night, charset,"),
        ("", "tunnel, julia, waves"),
    ]
    keys = [
        ("Enter", "open file or folder"),
        ("Esc", "leave / quit"),
        ("Up Dn", "pick / scroll (hold)"),
        ("PgUp Dn", "page / scroll faster"),
        ("Home End", "top / bottom"),
        ("a..z", "jump to a name"),
        ("F1", "help"),
        ("Alt-F2", "80x25 or 80x50 text"),
        ("Alt-F3", "BIN mode"),
        ("Alt-F4", "fast or big load"),
        ("any key", "leaves a picture"),
    ]
    overlays = []
    for n, (name, what) in enumerate(files):
        overlays.append((top + 1 + n, lft + 2, name.ljust(13) + what, 0x07))
        overlays.append((top + 1 + n, lft + 2, name, 0x0F))
    for n, (key, what) in enumerate(keys):
        overlays.append((top + 1 + n, mid + 2, key.ljust(10), 0x0B))
        overlays.append((top + 1 + n, mid + 12, what, 0x07))
    return ansi_file("Gallery and keys", c, overlays, clear_first=True)


def palette_chart():
    c = Canvas(25)
    head = "the sixteen colours on eight backgrounds"
    c.text(0, 2, head, 0x0F)
    c.text(0, 2 + len(head) + 2, "ESC[1;3x;4xm", 0x08)
    for f in range(16):
        c.text(2, 8 + f * 4, " %X" % f, 0x07)
    for b in range(8):
        c.text(3 + b * 2, 1, "bg %d" % b, 0x07)
        for f in range(16):
            attr = (b << 4) | f
            c.text(3 + b * 2, 8 + f * 4, " Ab ", attr)
            c.text(4 + b * 2, 8 + f * 4, "▀▄█▓", attr)
    for f in range(16):
        c.text(20, 8 + f * 4, SHADES, f)
        c.text(21, 8 + f * 4, SHADES[::-1], f)
    c.text(20, 1, "shade", 0x07)
    c.text(22, 1, "blink", 0x07)
    c.text(22, 8, " this line blinks ", 0x8E)
    c.text(22, 28, " so does this one ", 0xCF)
    c.text(22, 48, "reverse: ESC[7m", 0x70)
    c.text(24, 2, "attribute = background x 16 + foreground; bit 7 makes the text blink",
           0x08)
    return ansi_file("Colour chart", c)


def charset():
    """The 256 CP437 characters as a 16x16 table, drawn down each column
    with cursor moves (ESC[B, ESC[D, ESC[A, ESC[C)."""
    c = Canvas(25)
    c.text(0, 2, "CP437: the 256 characters, drawn with cursor moves", 0x0F)
    for n in range(16):
        c.text(2, 14 + n * 4, "%X" % n, 0x0E)
        c.text(3 + n, 8, "%X0" % n, 0x0E)
    c.text(20, 2, "codes the interpreter acts on are shown as a dim dot:", 0x08)
    c.text(21, 2, "00 08 09 0A 0C 0D 1A 1B (NUL BS TAB LF FF CR EOF ESC)", 0x08)
    c.text(23, 2, "row = high digit, column = low digit", 0x07)
    body = bytearray(ansi_bytes(c).removesuffix(b"\x1b[0m"))
    special = {0x00, 0x08, 0x09, 0x0A, 0x0C, 0x0D, 0x1A, 0x1B}
    attr = 0x07
    body += b"\x1b[4;15H"  # row 4, column 15: the cell of code 00h
    for low in range(16):
        for high in range(16):
            code = high * 16 + low
            want = 0x08 if code in special else (0x0F if high % 2 == 0 else 0x0B)
            body += sgr(attr, want)
            attr = want
            body.append(0xFA if code in special else code)
            if high < 15:
                body += b"\x1b[B\x1b[D"
        if low < 15:
            body += b"\x1b[15A\x1b[3C"
    body += b"\x1b[0m\x1b[25;1H"
    body = bytes(body)
    return body + sauce_tail("CP437 characters", len(body), 25)


def sky_attr(row, top_dither, rows_per_step):
    """Night sky going from black to blue through the shade characters."""
    step = (row - top_dither) // rows_per_step
    if step < 0:
        return (0x20, 0x07)
    if step < 3:
        return (cp(SHADES[step]), 0x01)
    return (0x20, 0x10)


def paint_sky(c, rows, top_dither, rows_per_step):
    """Fills rows 0 to rows - 1 with the night sky, full width."""
    for r in range(rows):
        cell = sky_attr(r, top_dither, rows_per_step)
        for col in range(80):
            c.cells[r][col] = cell


def put_moon(c, row0, col0, radius, rng):
    for r in range(row0 - radius, row0 + radius + 1):
        for col in range(col0 - 2 * radius, col0 + 2 * radius + 1):
            d = math.hypot((col - col0) / 2.0, r - row0)
            if d <= radius - 0.6:
                c.put(r, col, "█", 0x0F)
            elif d <= radius + 0.3:
                c.put(r, col, "▓", 0x07)
    for _ in range(radius // 2 + 1):
        cr = row0 + rng.randint(-radius // 2, radius // 2)
        cc = col0 + rng.randint(-radius, radius)
        for r in range(cr - 1, cr + 2):
            for col in range(cc - 2, cc + 3):
                d = math.hypot((col - cc) / 2.0, r - cr)
                if d <= 1.2 and c.get(r, col)[0] == cp("█"):
                    c.put(r, col, "░" if d < 0.6 else "▒", 0x7F)


def sprinkle_stars(c, rows, rng, count):
    for _ in range(count):
        r = rng.randrange(rows.start, rows.stop)
        col = rng.randrange(0, 80)
        ch, attr = c.get(r, col)
        if ch in (0x20, cp("░")):
            star = rng.choice(["·", "∙", ".", "*", "+", "·"])
            ink = rng.choice([0x0F, 0x07, 0x08, 0x0E, 0x0B])
            c.put(r, col, star, (attr & 0x70) | ink)


def tower():
    rows = 420
    rng = random.Random(1987)
    c = Canvas(rows)
    ground = 262
    paint_sky(c, ground, 40, 16)
    sprinkle_stars(c, range(0, 100), rng, 170)
    put_moon(c, 16, 62, 7, rng)
    # Clouds on the blue part of the sky.
    for band, (top, height) in enumerate(((112, 16), (170, 14), (222, 12))):
        for r in range(top, top + height):
            for col in range(80):
                v = (math.sin(col * 0.17 + band * 2 + r * 0.3)
                     + math.sin(col * 0.05 - r * 0.2 + band)
                     + 1.2 * math.cos((r - top - height / 2) / height * math.pi))
                if v > 1.9:
                    c.put(r, col, "█", 0x1F)
                elif v > 1.4:
                    c.put(r, col, "▓", 0x17)
                elif v > 0.9:
                    c.put(r, col, "░", 0x17)
    # Hills behind the tower, then grass.
    for col in range(80):
        height = 6 + 4 * math.sin(col * 0.11) + 2 * math.sin(col * 0.37 + 1)
        for r in range(int(ground - height), ground):
            shape = "▓" if r < ground - height + 1 else "█"
            c.put(r, col, shape, 0x12 if r < ground - 2 else 0x02)
    # The tower: an antenna with a blinking light, a spire, then the floors.
    centre = 39
    c.put(18, centre, "■", 0x8C)
    c.put(18, centre + 1, "■", 0x8C)
    for r in range(19, 36):
        c.put(r, centre, "▐", 0x07)
        c.put(r, centre + 1, "▌", 0x07)
    for r in range(36, 72):
        half = 1 + (r - 36) * 10 // 36
        for col in range(centre - half, centre + half + 2):
            edge = col in (centre - half, centre + half + 1)
            c.put(r, col, "▓" if edge else "█", 0x08 if edge else 0x07)
        if r % 4 == 0 and half > 3:
            c.put(r, centre, "▀", 0x0E)
            c.put(r, centre + 1, "▀", 0x0E)
    for r in range(72, ground):
        for col in range(centre - 11, centre + 13):
            c.put(r, col, "█", 0x08)
        c.put(r, centre - 11, "▐", 0x07 | (c.get(r, centre - 12)[1] & 0x70))
        c.put(r, centre + 12, "▌", 0x07 | (c.get(r, centre + 13)[1] & 0x70))
        floor = (r - 72) % 12
        if floor == 0:
            for col in range(centre - 11, centre + 13):
                c.put(r, col, "█", 0x07)
            for col in (centre - 12, centre + 13):
                c.put(r, col, "▀", 0x07 | (c.get(r, col)[1] & 0x70))
        elif floor % 2 == 0:
            for col in range(centre - 9, centre + 11, 3):
                lit = rng.random() < 0.55
                attr = 0x0E if lit else 0x01
                c.put(r, col, "▀", attr)
                c.put(r, col + 1, "▀", attr)
    for r in (ground - 2, ground - 1):  # the door
        c.text(r, centre - 1, "████", 0x06)
    # The ground: grass, soil strata, a water cave, gems, then magma.
    strata = [("▒", 0x06), ("▓", 0x68), ("░", 0x67), ("▒", 0x08), ("▓", 0x48), ("░", 0x46),
              ("▓", 0x06), ("▒", 0x04), ("▓", 0x4C), ("▒", 0x4E)]
    for r in range(ground, rows - 1):
        for col in range(80):
            wobble = 3 * math.sin(col * 0.13 + r * 0.02) + 2 * math.sin(col * 0.31)
            depth = r - ground + wobble
            if depth < 2:
                c.put(r, col, "▀", 0x62 if r == ground else 0x6A)
                continue
            layer = min(len(strata) - 1, int(depth // 16))
            ch, attr = strata[layer]
            if rng.random() < 0.04:
                ch = rng.choice(SHADES[:3])
            c.put(r, col, ch, attr)
    for r in range(300, 322):
        for col in range(6, 74):
            d = math.hypot((col - 24) / 18.0, (r - 311) / 7.0)
            if d < 1:
                c.put(r, col, "≈" if r > 313 else " ", 0x19 if r > 313 else 0x07)
    for col in range(12, 38, 3):
        c.put(305, col, "▼", 0x06)
    c.text(310, 16, "an underground lake", 0x0B)
    for _ in range(24):
        r = rng.randrange(330, 390)
        col = rng.randrange(2, 74)
        c.put(r, col, "♦", rng.choice([0x0D, 0x0B, 0x0E, 0x0A]) | (c.get(r, col)[1] & 0x70))
    for col in range(80):
        c.put(rows - 1, col, " ", 0x07)
    end = "bottom of the page: Home goes back to the top, Esc leaves"
    c.text(rows - 1, (80 - len(end)) // 2, end, 0x08)
    # Depth ruler along the right edge: the line number every ten lines.
    for r in range(9, rows - 1, 10):
        bg = c.get(r, 76)[1] & 0x70
        c.text(r, 75, "─%4d" % (r + 1), bg | 0x0F if bg == 0x40 else bg | 0x08)
    comments = ["A tall piece for the smooth-scroll viewer: hold Down and let go.",
                "Drawn by tools/make_samples.py; the numbers on the right are",
                "line numbers."]
    return ansi_file("Tower, 420 lines", c, comments=comments)


def night():
    rows = 50
    rng = random.Random(50)
    c = Canvas(rows)
    paint_sky(c, rows, 14, 5)
    sprinkle_stars(c, range(0, 26), rng, 110)
    put_moon(c, 9, 18, 6, rng)
    # Buildings, each with its own height and window pattern.
    col = 0
    river = 43
    lights = {}
    while col < 80:
        width = rng.randint(4, 9)
        top = rng.randint(18, 34)
        for x in range(col, min(80, col + width)):
            c.put(top, x, "▄", 0x08 | (c.get(top, x)[1] & 0x70))
            for r in range(top + 1, river):
                c.put(r, x, " ", 0x00)
        for r in range(top + 1, river - 1, 2):
            for x in range(col + 1, min(79, col + width - 1), 2):
                if rng.random() < 0.45:
                    attr = rng.choice([0x0E, 0x0E, 0x06, 0x0F])
                    c.put(r, x, "▄", attr)
                    lights[x] = attr
        if rng.random() < 0.3:
            c.put(top - 1, col + width // 2, "│", 0x08)
            c.put(top - 2, col + width // 2, "·", 0x0C)
        col += width + rng.randint(0, 2)
    # The river with the lights mirrored in it.
    for r in range(river, rows):
        for x in range(80):
            ripple = (x + r * 3) % 7 == 0
            if x in lights and rng.random() < 0.7 - (r - river) * 0.08:
                c.put(r, x, "≈", lights[x] | 0x10)
            else:
                c.put(r, x, "≈" if ripple else "░", 0x19 if ripple else 0x01)
    c.put(rows - 1, 79, " ", 0x07)
    caption = " a night for 80x50: Alt-F2 in the list "
    c.text(rows - 1, (80 - len(caption)) // 2, caption, 0x1F)
    return ansi_file("Night, for 80x50", c)


README = """ZiRCoNiA sample gallery

Every file here was drawn by tools/make_samples.py: the ANSI pieces, the
letters and all the pictures come from that script, nothing is copied.

  WELCOME.ANS   the gallery and the keys        80x25
  PALETTE.ANS   16 colours, shades, blink       80x25
  TOWER.ANS     420 lines to scroll through     with a SAUCE comment block
  PLASMA.GIF    320x200     GIF89a with a comment and a control block
  MANDEL.GIF    640x480     GIF87a, interlaced
  COPPER.PCX    800x600     PCX version 5, 8 bits, run-length rows
  CHECKER.GIF   1024x768    GIF89a
  SUNSET.BMP    1280x1024   BMP, 8 bits, uncompressed
  MORE\\NIGHT.ANS    a city at night for the 80x50 mode (Alt-F2)
  MORE\\CHARSET.ANS  the 256 CP437 characters
  MORE\\TUNNEL.GIF   640x400, GIF87a with a local colour table
  MORE\\JULIA.PCX    320x200 PCX
  MORE\\WAVES.BMP    640x480 BMP
  WIDE.BIN      160x50 binary text: all columns in the 160-column modes
  OWNFONT.XB    XBIN with its own font and palette, compressed
  SEA.ADF       ADF: a 64-entry palette and an 8x16 font
  ICE.IDF       IDF with bright backgrounds, font and palette at the end
  BOARD.PCB     a PCBoard menu coloured with @X codes

Pictures open in the smallest screen mode that holds them. The ANSI pieces
and the GIFs carry a SAUCE record, which gives them a title in the list;
PCX keeps its palette in the last bytes of the file and BMP readers expect
nothing after the rows, so those two have none. Alt-F3 picks how the
binary pieces show: 80 columns in 25 or 50 rows (Left and Right scroll
sideways), all 160 columns in 25- or 50-row cells, or Auto by their width.
"""


# ----------------------------------------------------------------------------
# The pictures. Index 255 is kept for label ink and 254 for its shadow where a
# picture has a label.


def with_label_colours(palette, ink=(255, 255, 255), shadow=(0, 0, 0)):
    palette = list(palette[:254]) + [shadow, ink]
    return palette


def plasma():
    palette = [(0, 0, 0)]
    for i in range(253):
        t = i / 253 * 2 * math.pi
        palette.append((128 + 127 * math.sin(t), 128 + 127 * math.sin(t + 2.1),
                        128 + 127 * math.sin(t + 4.2)))
    pic = Picture(320, 200, with_label_colours(palette))
    for y in range(200):
        for x in range(320):
            v = (math.sin(x / 16.0) + math.sin(y / 9.0) + math.sin((x + y) / 23.0)
                 + math.sin(math.hypot(x - 160, y - 100) / 10.0))
            pic.pixels[y * 320 + x] = 1 + int((v + 4) / 8 * 252.99)
    pic.label("320x200", 255, 254, scale=1, margin=3)
    return pic


def mandelbrot():
    palette = [(0, 0, 0)] + ramp([(0, (0, 7, 100)), (0.16, (32, 107, 203)), (0.42, (237, 255, 255)),
                                  (0.64, (255, 170, 0)), (0.86, (0, 2, 0)), (1, (0, 7, 100))], 253)
    pic = Picture(640, 480, with_label_colours(palette))
    limit = 160
    for y in range(480):
        ci = (y - 240) / 200.0
        for x in range(640):
            cr = (x - 420) / 200.0
            q = (cr - 0.25) ** 2 + ci * ci
            if q * (q + cr - 0.25) <= 0.25 * ci * ci or (cr + 1) ** 2 + ci * ci <= 0.0625:
                continue  # inside the main cardioid or the period-2 bulb
            zr = zi = 0.0
            n = 0
            while n < limit and zr * zr + zi * zi <= 4.0:
                zr, zi = zr * zr - zi * zi + cr, 2 * zr * zi + ci
                n += 1
            if n < limit:
                pic.pixels[y * 640 + x] = 1 + (n * 5) % 253
    pic.label("640x480", 255, 254)
    return pic


def copper():
    bars = [((220, 40, 40), 60), ((240, 200, 40), 150), ((40, 200, 80), 230), ((40, 120, 240), 310),
            ((200, 60, 220), 380)]
    palette = [(0, 0, 8)]
    for colour, _ in bars:
        for s in range(16):
            k = (s / 15) ** 0.7
            palette.append(tuple(min(255, v * k + (90 if s == 15 else 0)) for v in colour))
    floor_colours = [(230, 230, 240), (60, 40, 120)]
    for colour in floor_colours:
        for s in range(32):
            palette.append(tuple(v * (1 - s / 40) for v in colour))
    palette += [(0, 0, 0)] * (256 - len(palette))
    pic = Picture(800, 600, with_label_colours(palette, ink=(255, 240, 120)))
    horizon = 400
    for y in range(horizon):
        index = 0
        for k, (_, centre) in enumerate(bars):
            d = abs(y - centre + 20 * math.sin(k * 1.7))
            if d < 16:
                index = 1 + k * 16 + 15 - int(d)
        pic.fill_rect(0, y, 800, 1, index)
    for y in range(horizon, 600):
        z = 1200.0 / (y - horizon + 12)
        shade = min(31, int(z / 3.2))
        for x in range(800):
            u = (x - 400) * z / 400.0
            square = (int(math.floor(u / 1.5)) + int(z / 1.5)) & 1
            pic.pixels[y * 800 + x] = 81 + square * 32 + shade
    pic.draw_text(400 - text_width("ZIRCONIA", 8) // 2, 120, "ZIRCONIA", 8, 255, 254)
    pic.label("800x600", 255, 254, scale=3)
    return pic


def checker():
    palette = [(0, 0, 0)] * 16
    for ty in range(12):
        for tx in range(16):
            hue = tx / 16.0
            r = 0.5 + 0.5 * math.cos(2 * math.pi * hue)
            g = 0.5 + 0.5 * math.cos(2 * math.pi * (hue - 1 / 3))
            b = 0.5 + 0.5 * math.cos(2 * math.pi * (hue - 2 / 3))
            value = 235 - ty * 9
            palette.append((r * value + 20, g * value + 20, b * value + 20))
    for ty in range(12):
        palette.append((24 + ty * 3, 24 + ty * 2, 40 + ty * 4))
    palette += [(0, 0, 0)] * (250 - len(palette))
    palette += [(255, 255, 255), (10, 10, 20), (0, 0, 0), (0, 0, 0)]
    palette = with_label_colours(palette, ink=(255, 230, 60))
    pic = Picture(1024, 768, palette)
    for ty in range(12):
        for tx in range(16):
            x0, y0 = tx * 64, ty * 64
            if (tx + ty) % 2 == 0:
                pic.fill_rect(x0, y0, 64, 64, 16 + ty * 16 + tx)
                pic.fill_rect(x0, y0, 64, 3, 250)
                pic.fill_rect(x0, y0, 3, 64, 250)
                pic.fill_rect(x0, y0 + 61, 64, 3, 251)
                pic.fill_rect(x0 + 61, y0, 3, 64, 251)
            else:
                pic.fill_rect(x0, y0, 64, 64, 208 + ty)
    pic.draw_text(512 - text_width("ZiRCoNiA", 12) // 2, 230, "ZiRCoNiA", 12, 255, 254)
    pic.draw_text(512 - text_width("1024x768", 10) // 2, 420, "1024x768", 10, 255, 254)
    return pic


def sunset():
    sky = ramp([(0, (10, 0, 40)), (0.55, (120, 20, 110)), (0.85, (240, 80, 90)),
                (1, (255, 170, 80))], 100)
    sun = ramp([(0, (255, 240, 110)), (0.5, (255, 150, 60)), (1, (240, 40, 130))], 60)
    hills = ramp([(0, (40, 10, 60)), (1, (80, 20, 90))], 8)
    grid = ramp([(0, (90, 20, 120)), (1, (255, 60, 220))], 20)
    palette = sky + sun + hills + [(6, 0, 16), (12, 0, 30)] + grid
    palette += [(0, 0, 0)] * (255 - len(palette)) + [(255, 255, 255)]
    pic = Picture(1280, 1024, with_label_colours(palette, ink=(255, 255, 255), shadow=(20, 0, 40)))
    horizon = 620
    rng = random.Random(1280)
    for y in range(horizon):
        pic.fill_rect(0, y, 1280, 1, int(y / horizon * 99.99))
    for _ in range(400):
        y = int(rng.random() ** 2 * 380)
        pic.pixels[y * 1280 + rng.randrange(1280)] = 255
    cx, cy, radius = 640, 430, 250
    for y in range(cy - radius, min(horizon, cy + radius)):
        gap = y > cy - 40 and (y - (cy - 40)) % 28 < 2 + (y - cy + 40) // 28 * 2
        if gap:
            continue
        half = int(math.sqrt(max(0, radius * radius - (y - cy) ** 2)))
        shade = int((y - cy + radius) / (2 * radius) * 59.99)
        pic.fill_rect(cx - half, y, 2 * half, 1, 100 + shade)
    for x in range(1280):
        top = int(horizon - 60 - 50 * math.sin(x / 170.0) - 30 * math.sin(x / 53.0 + 2))
        for y in range(top, horizon):
            pic.pixels[y * 1280 + x] = 160 + min(7, (y - top) // 12)
    for y in range(horizon, 1024):
        depth = y - horizon + 1
        pic.fill_rect(0, y, 1280, 1, 168)
        z = 40000.0 / depth
        fade = 188 - min(19, int(z / 60))
        if int(z) % 160 < max(2, 320 / depth):  # a line across, every 160 units of distance
            pic.fill_rect(0, y, 1280, 1, fade)
            continue
        for k in range(-24, 25):
            x = int(640 + k * 80 * depth / 120.0)
            width = max(1, depth // 90)
            if 0 <= x < 1280:
                pic.fill_rect(x - width // 2, y, width, 1, fade)
    pic.label("1280x1024", 255, 254, scale=4)
    return pic


def tunnel():
    families = [(255, 140, 30), (30, 200, 190), (170, 60, 230), (240, 220, 80)]
    palette = []
    for colour in families:
        for s in range(64):
            k = (s / 63) ** 1.3
            palette.append(tuple(v * k for v in colour))
    pic = Picture(640, 400, palette)
    for y in range(400):
        for x in range(640):
            dx, dy = x - 320, (y - 200) * 1.25
            dist = math.hypot(dx, dy) + 0.001
            angle = math.atan2(dy, dx)
            u = int(angle / math.pi * 16 + 16)
            v = int(2400 / dist)
            family = ((u >> 1) ^ (v >> 2)) & 3
            shade = min(63, int(dist / 4.4))
            pic.pixels[y * 640 + x] = family * 64 + shade
    pic.draw_text(640 - text_width("640x400", 2) - 12, 400 - 26, "640x400", 2, 255, 0)
    return pic


def julia():
    palette = ramp([(0, (0, 0, 0)), (0.3, (10, 80, 30)), (0.7, (160, 255, 120)),
                    (1, (255, 255, 255))], 255)
    palette.append((0, 0, 0))
    pic = Picture(320, 200, palette)
    for y in range(200):
        for x in range(320):
            zr, zi = (x - 160) / 100.0, (y - 100) / 100.0
            n = 0
            while n < 254 and zr * zr + zi * zi <= 4.0:
                zr, zi = zr * zr - zi * zi - 0.8, 2 * zr * zi + 0.156
                n += 1
            pic.pixels[y * 320 + x] = 255 if n == 254 else min(254, n * 4)
    return pic


def waves():
    palette = ramp([(0, (0, 10, 50)), (0.5, (0, 120, 180)), (0.85, (120, 230, 255)),
                    (1, (255, 255, 255))], 254)
    pic = Picture(640, 480, with_label_colours(palette, ink=(255, 255, 255), shadow=(0, 10, 50)))
    for y in range(480):
        for x in range(640):
            d1 = math.hypot(x - 200, y - 160)
            d2 = math.hypot(x - 470, y - 330)
            v = math.sin(d1 / 9.0) + math.sin(d2 / 13.0)
            pic.pixels[y * 640 + x] = int((v + 2) / 4 * 253.99)
    pic.label("640x480", 255, 254)
    return pic


# ----------------------------------------------------------------------------
# Binary text art: one piece in each format.

def wide_landscape():
    """160x50 cells of BIN: hills under a dithered sky, a ruler along the
    top that counts the columns, and a title across the whole width."""
    c = Canvas(50, 160)
    for col in range(160):
        c.put(0, col, str(col // 10 % 10) if col % 10 == 0 else "\xfa", 0x08 if col % 10 else 0x0F)
    for row in range(1, 50):
        for col in range(160):
            hill = 30 + int(6 * math.sin(col * 0.05) + 3 * math.sin(col * 0.17 + 2))
            if row < hill:
                attr = 0x01 if row < 12 else 0x19 if row < 22 else 0x13
                c.put(row, col, SHADES[(row + col) % 2], attr)
            else:
                c.put(row, col, SHADES[min(3, (row - hill) // 3)], 0x02 if row - hill < 6 else 0x22)
    c.big_text(4, 35, "ALL 160 COLUMNS", [0x1F, 0x1F, 0x1B, 0x1B])
    c.text(48, 60, " BIN: raw cells, width from SAUCE ", 0x2F)
    return bin_file("Wide landscape", c)


def own_font():
    """80x25 XBIN with its own font (heart, ring and arrow glyphs of our
    own, our letters) and a warm palette, compressed."""
    extra = {
        0x03: [0, 0, 0x66, 0xFF, 0xFF, 0xFF, 0xFF, 0x7E, 0x7E, 0x3C, 0x3C, 0x18, 0x18, 0, 0, 0],
        0x09: [0, 0, 0x3C, 0x7E, 0xE7, 0xC3, 0xC3, 0xC3, 0xC3, 0xE7, 0x7E, 0x3C, 0, 0, 0, 0],
        0x1A: [0, 0, 0, 0x08, 0x0C, 0x0E, 0xFF, 0xFF, 0x0E, 0x0C, 0x08, 0, 0, 0, 0, 0],
    }
    font = cell_font(16, extra)
    palette = [(0, 0, 0), (10, 4, 30), (12, 36, 10), (8, 30, 34), (42, 8, 4), (36, 10, 30),
               (48, 28, 6), (44, 42, 36), (20, 18, 16), (24, 20, 63), (30, 60, 24), (24, 56, 60),
               (63, 24, 16), (60, 30, 56), (63, 56, 20), (63, 63, 60)]
    c = Canvas(25)
    for row in range(25):
        for col in range(80):
            c.put(row, col, " ", (row * 16 // 25) << 4 & 0x70 | 0x80 if row > 18 else 0x00)
    c.big_text(2, 10, "OWN FONT", [0x0E, 0x0E, 0x0C, 0x0C])
    c.text(8, 10, "this XBIN brings its glyphs and sixteen colours", 0x07)
    for n in range(16):
        c.text(11, 8 + n * 4, "\x03\x09\x1a", n or 0x08)
        c.text(12, 8 + n * 4, "%X" % n, 0x07)
    c.text(15, 10, "runs of cells are coded across the rows", 0x0B)
    return xbin_file("Its own font", c, palette, font, 16)


def adf_shades():
    """80x25 ADF: shade ramps in the 16 colours of a 64-colour palette
    whose EGA entries are set to a sea of blues and greens."""
    palette = ega_palette64()
    sea = [(0, 0, 0), (0, 8, 24), (0, 24, 16), (0, 28, 32), (24, 8, 16), (20, 12, 32),
           (40, 32, 8), (40, 44, 48), (16, 20, 28), (8, 24, 56), (8, 52, 32), (16, 56, 60),
           (56, 24, 32), (44, 32, 60), (60, 56, 24), (63, 63, 63)]
    for colour, entry in enumerate([0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63]):
        palette[entry] = sea[colour]
    c = Canvas(25)
    c.big_text(1, 16, "ADF SEA", [0x0B, 0x0B, 0x03, 0x03])
    for band in range(16):
        for col in range(80):
            c.put(7 + band, col, SHADES[col * 4 // 80], (band << 4 & 0x70) | (15 - band))
    c.text(24, 2, "ADF: 64 palette entries, an 8x16 font, 80-column cells", 0x07)
    return adf_file("Sea of shades", c, palette, cell_font(16))


def ice_chart():
    """80x25 IDF: the 16 x 16 colour chart of iCE colours, bright
    backgrounds included, with a palette of our own."""
    palette = [(0, 0, 0), (0, 0, 40), (0, 40, 0), (0, 40, 40), (40, 0, 0), (40, 0, 40),
               (40, 20, 0), (40, 40, 40), (20, 20, 20), (20, 20, 63), (20, 63, 20), (20, 63, 63),
               (63, 20, 20), (63, 20, 63), (63, 63, 20), (63, 63, 63)]
    c = Canvas(25)
    c.text(0, 2, "iCE colours: sixteen backgrounds, no blink", 0x0F)
    for bg in range(16):
        for fg in range(16):
            c.text(2 + bg, 6 + fg * 4, " %X%X" % (bg, fg), bg << 4 | fg)
    c.text(20, 2, "IDF: run-length cells, its font and palette at the end", 0x07)
    return idf_file("iCE colour chart", c, palette, cell_font(16))


def bbs_menu():
    """80x20 PCBoard screen: a BBS menu drawn with @X colour codes."""
    c = Canvas(20)
    c.big_text(1, 14, "THE BOARD", [0x0E, 0x0E, 0x0C, 0x0C])
    items = [("F", "files"), ("M", "messages"), ("D", "door games"), ("G", "goodbye")]
    for n, (key, what) in enumerate(items):
        c.text(8 + n * 2, 20, "[", 0x08)
        c.text(8 + n * 2, 21, key, 0x4F)
        c.text(8 + n * 2, 22, "]", 0x08)
        c.text(8 + n * 2, 24, what, 0x0B)
    c.text(18, 20, "PCBoard: colours from @X codes", 0x02)
    return pcboard_file("PCBoard menu", c)
