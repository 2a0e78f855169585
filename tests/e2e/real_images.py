"""Screen captures for the whole-program tests on the real machine.

Reads an X window dump (xwd) and the simulated machine's PNG shots as rows of
0xRRGGBB pixels, writes PNGs, and compares regions.  Only the standard library
is used, so the tests need nothing beyond the Debian packages of setup.sh.
"""
import struct
import zlib


class Image:
    def __init__(self, width, height, pixels):
        self.width = width
        self.height = height
        self.pixels = pixels  # list of rows, each a list of 0xRRGGBB

    def at(self, x, y):
        return self.pixels[y][x]

    def crop(self, x, y, w, h):
        return Image(w, h, [row[x:x + w] for row in self.pixels[y:y + h]])

    def shrink(self, factor):
        """Every factor-th pixel: undoes a whole-factor window scale."""
        rows = self.pixels[::factor]
        return Image(self.width // factor, self.height // factor,
                     [row[::factor][: self.width // factor] for row in rows][: self.height // factor])


def read_xwd(path):
    """A ZPixmap dump of a TrueColor window at 24 or 32 bits a pixel."""
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, version, pixmap_format = fields[0], fields[1], fields[2]
    width, height = fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks = fields[14:17]
    ncolors = fields[19]
    if version != 7 or pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError("%s: not a 24/32-bit ZPixmap window dump" % path)
    start = header_size + ncolors * 12
    step = bits_per_pixel // 8
    endian = "little" if byte_order == 0 else "big"
    shifts = [(m & -m).bit_length() - 1 for m in masks]
    rows = []
    fast = step == 4 and masks == (0xFF0000, 0xFF00, 0xFF)
    fmt = ("<" if endian == "little" else ">") + "%dI" % width
    for y in range(height):
        line = data[start + y * bytes_per_line: start + y * bytes_per_line + width * step]
        if fast:
            rows.append([v & 0xFFFFFF for v in struct.unpack(fmt, line)])
            continue
        row = []
        for x in range(width):
            v = int.from_bytes(line[x * step: x * step + step], endian)
            r, g, b = ((v & m) >> s for m, s in zip(masks, shifts))
            row.append(r << 16 | g << 8 | b)
        rows.append(row)
    return Image(width, height, rows)


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """An 8-bit RGB or RGBA PNG without interlacing (what the program writes)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s: not a PNG" % path)
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError("%s: only 8-bit RGB(A) PNGs are read" % path)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    prev = bytearray(stride)
    rows = []
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + _paeth(a, b, c)) & 0xFF
        rows.append([line[x * channels] << 16 | line[x * channels + 1] << 8 | line[x * channels + 2]
                     for x in range(width)])
        prev = line
    return Image(width, height, rows)


def write_png(image, path):
    raw = bytearray()
    for row in image.pixels:
        raw.append(0)
        for v in row:
            raw += bytes((v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", image.width, image.height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 6)))
        f.write(chunk(b"IEND", b""))


def differences(a, b, x, y, w, h):
    """The pixels of the region where the two images differ, as (x, y) pairs."""
    if all(a.pixels[j][x:x + w] == b.pixels[j][x:x + w] for j in range(y, y + h)):
        return []
    return [(i, j) for j in range(y, y + h) for i in range(x, x + w) if a.at(i, j) != b.at(i, j)]


def count_colour(image, colour, x, y, w, h):
    return sum(1 for j in range(y, y + h) for i in range(x, x + w) if image.at(i, j) == colour)
