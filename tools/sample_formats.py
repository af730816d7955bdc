"""File writers for the sample gallery: our 5x7 letters, indexed pictures,
GIF (LZW), PCX (run-length rows), BMP, SAUCE records and ANSI text made from
a canvas of 80-column cells. Standard library only."""

import struct

SAUCE_DATE = "20261222"
AUTHOR = "ZiRCoNiA team"
GROUP = "ZiRCoNiA"

# ----------------------------------------------------------------------------
# Letters: 5x7 cells, '#' is ink. Used for picture labels and the big title.

GLYPHS = {
    "A": ".###. #...# #...# ##### #...# #...# #...#",
    "B": "####. #...# #...# ####. #...# #...# ####.",
    "C": ".###. #...# #.... #.... #.... #...# .###.",
    "D": "####. #...# #...# #...# #...# #...# ####.",
    "E": "##### #.... #.... ####. #.... #.... #####",
    "F": "##### #.... #.... ####. #.... #.... #....",
    "G": ".###. #...# #.... #.### #...# #...# .####",
    "H": "#...# #...# #...# ##### #...# #...# #...#",
    "I": ".###. ..#.. ..#.. ..#.. ..#.. ..#.. .###.",
    "J": "..### ...#. ...#. ...#. ...#. #..#. .##..",
    "K": "#...# #..#. #.#.. ##... #.#.. #..#. #...#",
    "L": "#.... #.... #.... #.... #.... #.... #####",
    "M": "#...# ##.## #.#.# #.#.# #...# #...# #...#",
    "N": "#...# #...# ##..# #.#.# #..## #...# #...#",
    "O": ".###. #...# #...# #...# #...# #...# .###.",
    "P": "####. #...# #...# ####. #.... #.... #....",
    "Q": ".###. #...# #...# #...# #.#.# #..#. .##.#",
    "R": "####. #...# #...# ####. #.#.. #..#. #...#",
    "S": ".#### #.... #.... .###. ....# ....# ####.",
    "T": "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#..",
    "U": "#...# #...# #...# #...# #...# #...# .###.",
    "V": "#...# #...# #...# #...# #...# .#.#. ..#..",
    "W": "#...# #...# #...# #.#.# #.#.# #.#.# .#.#.",
    "X": "#...# #...# .#.#. ..#.. .#.#. #...# #...#",
    "Y": "#...# #...# .#.#. ..#.. ..#.. ..#.. ..#..",
    "Z": "##### ....# ...#. ..#.. .#... #.... #####",
    "0": ".###. #...# #..## #.#.# ##..# #...# .###.",
    "1": "..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###.",
    "2": ".###. #...# ....# ...#. ..#.. .#... #####",
    "3": "##### ...#. ..#.. ...#. ....# #...# .###.",
    "4": "...#. ..##. .#.#. #..#. ##### ...#. ...#.",
    "5": "##### #.... ####. ....# ....# #...# .###.",
    "6": "..##. .#... #.... ####. #...# #...# .###.",
    "7": "##### ....# ...#. ..#.. .#... .#... .#...",
    "8": ".###. #...# #...# .###. #...# #...# .###.",
    "9": ".###. #...# #...# .#### ....# ...#. .##..",
    "i": "..#.. ..... .##.. ..#.. ..#.. ..#.. .###.",
    "o": "..... ..... .###. #...# #...# #...# .###.",
    "x": "..... ..... #...# .#.#. ..#.. .#.#. #...#",
    "-": "..... ..... ..... ##### ..... ..... .....",
    ".": "..... ..... ..... ..... ..... .##.. .##..",
    ":": "..... .##.. .##.. ..... .##.. .##.. .....",
    " ": "..... ..... ..... ..... ..... ..... .....",
}


def glyph_rows(ch):
    return GLYPHS[ch].split()


def text_width(text, scale=1):
    return (len(text) * 6 - 1) * scale


# ----------------------------------------------------------------------------
# Indexed pictures: width, height, one byte per pixel, 256 (r, g, b) entries.


class Picture:
    def __init__(self, width, height, palette):
        assert len(palette) == 256
        self.width = width
        self.height = height
        self.palette = [tuple(max(0, min(255, int(c))) for c in rgb) for rgb in palette]
        self.pixels = bytearray(width * height)

    def row(self, y):
        return self.pixels[y * self.width:(y + 1) * self.width]

    def fill_rect(self, x0, y0, w, h, index):
        for y in range(max(0, y0), min(self.height, y0 + h)):
            start = y * self.width + max(0, x0)
            end = y * self.width + min(self.width, x0 + w)
            self.pixels[start:end] = bytes([index]) * max(0, end - start)

    def draw_text(self, x, y, text, scale, ink, shadow=None):
        """Draws text with the 5x7 letters, each dot scale x scale pixels;
        a shadow colour draws the same text offset down-right first."""
        if shadow is not None:
            self.draw_text(x + scale, y + scale, text, scale, shadow)
        for n, ch in enumerate(text):
            for gy, line in enumerate(glyph_rows(ch)):
                for gx, dot in enumerate(line):
                    if dot == "#":
                        self.fill_rect(x + (n * 6 + gx) * scale, y + gy * scale, scale, scale, ink)

    def label(self, text, ink, shadow, scale=2, margin=None):
        """Puts a size label in the lower right corner."""
        margin = scale * 4 if margin is None else margin
        self.draw_text(self.width - text_width(text, scale) - margin - scale,
                       self.height - 7 * scale - margin - scale, text, scale, ink, shadow)


def lerp(a, b, t):
    return a + (b - a) * t


def ramp(stops, count):
    """count colours running smoothly through (position 0..1, (r, g, b)) stops."""
    colours = []
    for i in range(count):
        t = i / max(1, count - 1)
        for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
            if t0 <= t <= t1:
                u = (t - t0) / (t1 - t0) if t1 > t0 else 0
                colours.append(tuple(lerp(a, b, u) for a, b in zip(c0, c1)))
                break
    return colours


# ----------------------------------------------------------------------------
# GIF: header, 256-entry colour tables, LZW in 255-byte sub-blocks.


def lzw_encode(indexes, min_code_size=8):
    """Variable-length LZW, codes packed least significant bit first. The code
    width grows when the next code to assign no longer fits, and a clear code
    restarts the table once all 4096 codes are taken."""
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    acc = 0
    nbits = 0

    def put(code, width):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    width = min_code_size + 1
    next_code = clear + 2
    table = {}
    put(clear, width)
    it = iter(indexes)
    prefix = next(it)
    for pixel in it:
        key = (prefix << 8) | pixel
        code = table.get(key)
        if code is not None:
            prefix = code
            continue
        put(prefix, width)
        if next_code < 4096:
            table[key] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            put(clear, width)
            table.clear()
            next_code = clear + 2
            width = min_code_size + 1
        prefix = pixel
    put(prefix, width)
    put(end, width)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def colour_table(palette):
    return b"".join(bytes(rgb) for rgb in palette)


def interlaced_rows(height):
    for start, step in ((0, 8), (4, 8), (2, 4), (1, 2)):
        yield from range(start, height, step)


def gif_bytes(pic, version="89a", interlaced=False, comment=None, local_palette=None):
    """A one-image GIF. With local_palette the picture's colours go into a
    local colour table and local_palette's into the global one."""
    global_palette = pic.palette if local_palette is None else local_palette
    out = bytearray(b"GIF" + version.encode())
    out += struct.pack("<HHBBB", pic.width, pic.height, 0xF7, 0, 0)
    out += colour_table(global_palette)
    if version == "89a":
        out += b"\x21\xF9\x04\x00\x00\x00\x00\x00"  # graphic control: nothing set
        if comment:
            out += b"\x21\xFE" + sub_blocks(comment.encode("ascii"))
    flags = (0x40 if interlaced else 0) | (0x87 if local_palette is not None else 0)
    out += b"\x2C" + struct.pack("<HHHHB", 0, 0, pic.width, pic.height, flags)
    if local_palette is not None:
        out += colour_table(pic.palette)
    order = interlaced_rows(pic.height) if interlaced else range(pic.height)
    data = bytearray()
    for y in order:
        data += pic.row(y)
    out.append(8)
    out += sub_blocks(lzw_encode(data))
    out.append(0x3B)
    return bytes(out)


# ----------------------------------------------------------------------------
# PCX version 5: 8 bits, one plane, run-length rows, 0x0C and the palette last.


def pcx_rle_row(row):
    out = bytearray()
    i = 0
    while i < len(row):
        value = row[i]
        run = 1
        while i + run < len(row) and run < 63 and row[i + run] == value:
            run += 1
        if run > 1 or value >= 0xC0:
            out += bytes([0xC0 | run, value])
        else:
            out.append(value)
        i += run
    return out


def pcx_bytes(pic):
    bytes_per_line = pic.width + (pic.width & 1)  # rows are kept even
    header = struct.pack("<BBBBHHHHHH", 0x0A, 5, 1, 8, 0, 0, pic.width - 1, pic.height - 1,
                         72, 72)
    header += bytes(48) + b"\x00\x01" + struct.pack("<HHHH", bytes_per_line, 1, 0, 0)
    header += bytes(128 - len(header))
    out = bytearray(header)
    for y in range(pic.height):
        out += pcx_rle_row(pic.row(y) + bytes(bytes_per_line - pic.width))
    out.append(0x0C)
    out += colour_table(pic.palette)
    return bytes(out)


# ----------------------------------------------------------------------------
# BMP: BITMAPINFOHEADER, 8 bits, uncompressed, 256 entries, rows bottom first
# from offset 1078, each padded to a multiple of 4 bytes.


def bmp_bytes(pic):
    row_bytes = (pic.width + 3) & ~3
    image_size = row_bytes * pic.height
    offset = 14 + 40 + 1024
    out = bytearray(b"BM" + struct.pack("<IHHI", offset + image_size, 0, 0, offset))
    out += struct.pack("<IiiHHIIiiII", 40, pic.width, pic.height, 1, 8, 0, image_size, 2835,
                       2835, 256, 0)
    for r, g, b in pic.palette:
        out += bytes([b, g, r, 0])
    pad = bytes(row_bytes - pic.width)
    for y in range(pic.height - 1, -1, -1):
        out += pic.row(y) + pad
    assert out[10:14] == struct.pack("<I", 1078)
    return bytes(out)


# ----------------------------------------------------------------------------
# SAUCE: the 128-byte record after an end-of-file byte, with an optional
# comment block of 64-character lines before it.


def sauce_field(text, size):
    data = text.encode("cp437")
    assert len(data) <= size, text
    return data + b" " * (size - len(data))


def sauce_tail(title, file_size, rows, data_type=1, file_type=1, width=80, comments=()):
    tail = bytearray(b"\x1A")
    if comments:
        tail += b"COMNT" + b"".join(sauce_field(line, 64) for line in comments)
    record = b"SAUCE00" + sauce_field(title, 35) + sauce_field(AUTHOR, 20)
    record += sauce_field(GROUP, 20) + SAUCE_DATE.encode("ascii")
    record += struct.pack("<IBBHHHHBB", file_size, data_type, file_type, width, rows, 0, 0,
                          len(comments), 0)
    record += bytes(22)
    assert len(record) == 128
    return bytes(tail + record)


# ----------------------------------------------------------------------------
# ANSI pieces: a canvas of 80-column cells turned into CP437 text with colour
# changes (ESC[...m), runs of blanks skipped with ESC[nC, and overlays placed
# with ESC[row;colH between ESC[s and ESC[u.

ANSI_COLOUR = [0, 4, 2, 6, 1, 5, 3, 7]  # PC colour number <-> ANSI colour index
BLANK = (0x20, 0x07)


# Glyphs of the control range, which the cp437 codec leaves as control codes.
LOW_GLYPHS = {"☺": 0x01, "☻": 0x02, "♥": 0x03, "♦": 0x04, "♣": 0x05, "♠": 0x06, "•": 0x07,
              "►": 0x10, "◄": 0x11, "▲": 0x1E, "▼": 0x1F}


def cp(ch):
    if not isinstance(ch, str):
        return ch
    return LOW_GLYPHS[ch] if ch in LOW_GLYPHS else ch.encode("cp437")[0]


class Canvas:
    def __init__(self, rows, width=80):
        self.rows = rows
        self.width = width
        self.cells = [[BLANK] * width for _ in range(rows)]

    def put(self, row, col, ch, attr):
        """row and col are 0-based; cells outside are ignored."""
        if 0 <= row < self.rows and 0 <= col < self.width:
            self.cells[row][col] = (cp(ch), attr)

    def text(self, row, col, text, attr):
        for n, ch in enumerate(text):
            self.put(row, col + n, ch, attr)

    def get(self, row, col):
        return self.cells[row][col]

    def big_text(self, row, col, text, colours):
        """The 5x7 letters with half blocks: two dots per cell, one colour
        per text row (colours has four entries)."""
        for n, ch in enumerate(text):
            rows = glyph_rows(ch) + ["....."]
            for cy in range(4):
                for gx in range(5):
                    top = rows[cy * 2][gx] == "#"
                    bottom = rows[cy * 2 + 1][gx] == "#"
                    if top or bottom:
                        shape = "█" if top and bottom else ("▀" if top else "▄")
                        self.put(row + cy, col + n * 6 + gx, shape, colours[cy])


def sgr(current, wanted):
    if current == wanted:
        return b""
    params = []
    if (current & 0x08 and not wanted & 0x08) or (current & 0x80 and not wanted & 0x80):
        params.append(0)
        current = 0x07
    if wanted & 0x08 and not current & 0x08:
        params.append(1)
    if wanted & 0x80 and not current & 0x80:
        params.append(5)
    if (current & 7) != (wanted & 7):
        params.append(30 + ANSI_COLOUR[wanted & 7])
    if (current >> 4) & 7 != (wanted >> 4) & 7:
        params.append(40 + ANSI_COLOUR[(wanted >> 4) & 7])
    return b"\x1b[" + ";".join(map(str, params)).encode() + b"m"


def is_blank(cell):
    ch, attr = cell
    return ch == 0x20 and attr & 0x70 == 0


class AnsiWriter:
    def __init__(self):
        self.out = bytearray()
        self.attr = 0x07

    def cells(self, cells):
        for ch, attr in cells:
            self.out += sgr(self.attr, attr)
            self.attr = attr
            self.out.append(ch)

    def row(self, cells):
        """Writes one row from column 1; gives True when it reached column 80,
        where the cursor wraps to the next row by itself."""
        last = max((i for i, cell in enumerate(cells) if not is_blank(cell)), default=-1)
        i = 0
        while i <= last:
            run = 0
            while is_blank(cells[i + run]):
                run += 1
            if run >= 4:
                self.out += b"\x1b[%dC" % run
                i += run
            else:
                self.cells(cells[i:i + max(1, run)])
                i += max(1, run)
        return last == 79

    def raw(self, data):
        self.out += data


def ansi_bytes(canvas, overlays=(), clear_first=False):
    """The canvas row by row, then overlays (row, col, text, attr; 0-based).
    The last row must leave column 80 empty, or the wrap would add a row."""
    assert is_blank(canvas.cells[-1][79])
    w = AnsiWriter()
    if clear_first:
        w.raw(b"\x1b[2J")
    for r in range(canvas.rows):
        wrapped = w.row(canvas.cells[r])
        if r < canvas.rows - 1 and not wrapped:
            w.raw(b"\r\n")
    if overlays:
        w.raw(b"\x1b[s")
        for row, col, text, attr in overlays:
            w.raw(b"\x1b[%d;%dH" % (row + 1, col + 1))
            w.cells([(cp(ch), attr) for ch in text])
        w.raw(b"\x1b[u")
    w.raw(b"\x1b[0m")
    return bytes(w.out)


def ansi_file(title, canvas, overlays=(), clear_first=False, comments=()):
    body = ansi_bytes(canvas, overlays, clear_first)
    return body + sauce_tail(title, len(body), canvas.rows, comments=comments)


# ----------------------------------------------------------------------------
# Binary text art: the canvas's cells as text memory holds them, raw (BIN,
# ADF) or run-length coded (XBIN, IDF), with our own fonts and palettes.

def cell_bytes(canvas):
    return b"".join(bytes(cell) for row in canvas.cells for cell in row)


def bin_file(title, canvas, ice=False):
    """Raw cells; the SAUCE record (BinaryText) gives the width in pairs."""
    body = cell_bytes(canvas)
    tail = bytearray(sauce_tail(title, len(body), 0, data_type=5, file_type=canvas.width // 2,
                                width=0))
    tail[-128 + 105] = 1 if ice else 0  # TFlags bit 0: bright backgrounds
    return body + bytes(tail)


def xbin_runs(cells):
    """The XBIN code: runs of up to 64 cells, each a repeated cell, one
    character over several attributes, one attribute over several
    characters, or plain pairs; runs go on from one row to the next."""
    out = bytearray()
    i = 0
    n = len(cells)
    while i < n:
        def same(key, start):
            k = start
            while k < n and k - start < 64 and key(cells[k]) == key(cells[start]):
                k += 1
            return k - start
        whole = same(lambda c: c, i)
        chars = same(lambda c: c[0], i)
        attrs = same(lambda c: c[1], i)
        if whole >= 2:
            out += bytes([0xC0 | (whole - 1)]) + bytes(cells[i])
            i += whole
        elif chars >= 3:
            out += bytes([0x40 | (chars - 1), cells[i][0]]) + bytes(c[1] for c in cells[i:i + chars])
            i += chars
        elif attrs >= 3:
            out += bytes([0x80 | (attrs - 1), cells[i][1]]) + bytes(c[0] for c in cells[i:i + attrs])
            i += attrs
        else:
            k = i
            while k < n and k - i < 64 and not (k + 1 < n and cells[k] == cells[k + 1]):
                k += 1
            k = max(k, i + 1)
            out += bytes([k - i - 1]) + b"".join(bytes(c) for c in cells[i:k])
            i = k
    return bytes(out)


def xbin_file(title, canvas, palette, font, font_height, ice=True):
    """Header, 16-colour palette (6-bit), font, compressed cells."""
    flags = 0x01 | 0x02 | 0x04 | (0x08 if ice else 0) | (0x10 if len(font) == 512 * font_height else 0)
    body = b"XBIN\x1a" + struct.pack("<HHBB", canvas.width, canvas.rows, font_height, flags)
    body += b"".join(bytes(rgb) for rgb in palette) + font
    body += xbin_runs([cell for row in canvas.cells for cell in row])
    return body + sauce_tail(title, len(body), canvas.rows, data_type=6, file_type=0,
                             width=canvas.width)


def adf_file(title, canvas, palette64, font):
    """Version 1, 64 palette entries (6-bit), the 8x16 font, 80-column cells."""
    assert canvas.width == 80 and len(palette64) == 64 and len(font) == 4096
    body = b"\x01" + b"".join(bytes(rgb) for rgb in palette64) + font + cell_bytes(canvas)
    # Data type 0: the record carries the title only.
    return body + sauce_tail(title, len(body), canvas.rows, data_type=0, file_type=0, width=0)


def idf_file(title, canvas, palette, font):
    """Header with the page's extent, cells with runs (01h 00h, a count
    word, the cell), then the font and the 16-colour palette."""
    body = bytearray(b"\x041.4" + struct.pack("<HHHH", 0, 0, canvas.width - 1, canvas.rows - 1))
    cells = [cell for row in canvas.cells for cell in row]
    i = 0
    while i < len(cells):
        k = i
        while k < len(cells) and cells[k] == cells[i]:
            k += 1
        if k - i >= 4 or cells[i] == (1, 0):
            body += b"\x01\x00" + struct.pack("<H", k - i) + bytes(cells[i])
            i = k
        else:
            body += bytes(cells[i])
            i += 1
    body += font + b"".join(bytes(rgb) for rgb in palette)
    return bytes(body) + sauce_tail(title, len(body), canvas.rows, data_type=0, file_type=0,
                                    width=0)


def pcboard_file(title, canvas):
    """Rows of text with @X colour codes (background, then foreground digit),
    after an @CLS@."""
    out = bytearray(b"@X07@CLS@")
    attr = 0x07
    for r, row in enumerate(canvas.cells):
        last = max((i for i, cell in enumerate(row) if not is_blank(cell)), default=-1)
        for ch, a in row[:last + 1]:
            if a != attr:
                out += b"@X%02X" % a
                attr = a
            out.append(ch)
        if r < canvas.rows - 1:
            out += b"\r\n"
    out += b"@X07"
    return bytes(out) + sauce_tail(title, len(out), canvas.rows, data_type=1, file_type=4)


def cell_font(height=16, extra=None):
    """An 8-dot font of our own: the 5x7 letters (lower case drawn as upper
    case) doubled in height, block and shade characters, and any glyphs of
    `extra` (code: list of `height` row bytes); every other glyph blank."""
    font = bytearray(256 * height)

    def put(code, rows):
        for line, bits in enumerate(rows[:height]):
            font[code * height + line] = bits

    for ch in GLYPHS:
        if ch.islower() and ch.upper() in GLYPHS:
            continue  # lower case is drawn as upper case
        rows = []
        for pattern in glyph_rows(ch):
            bits = sum(0x40 >> x for x, dot in enumerate(pattern) if dot == "#")
            rows += [bits] * (height // 8)
        top = (height - len(rows)) // 2
        put(ord(ch), [0] * top + rows)
        if ch.isalpha() and ch.isupper():
            put(ord(ch.lower()), [0] * top + rows)
    put(0xDB, [0xFF] * height)
    put(0xDC, [0] * (height // 2) + [0xFF] * (height // 2))
    put(0xDF, [0xFF] * (height // 2))
    put(0xDD, [0xF0] * height)
    put(0xDE, [0x0F] * height)
    for code, pattern in ((0xB0, (0x88, 0x22)), (0xB1, (0xAA, 0x55)), (0xB2, (0x77, 0xDD))):
        put(code, [pattern[line % 2] for line in range(height)])
    for code, rows in (extra or {}).items():
        put(code, rows)
    return bytes(font)


def ega_palette64():
    """The 64 EGA colours as 6-bit DAC levels: bits 2, 1, 0 give two thirds
    of red, green, blue, bits 5, 4, 3 the remaining third."""
    def level(high, low):
        return 42 * high + 21 * low
    return [(level(i >> 2 & 1, i >> 5 & 1), level(i >> 1 & 1, i >> 4 & 1), level(i & 1, i >> 3 & 1))
            for i in range(64)]
