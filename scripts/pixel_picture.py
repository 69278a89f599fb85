"""Pictures drawn pixel by pixel in a small palette, written as 8-bit BMP or
GIF with the standard library only, so that the pictures beside the
programs can be remade anywhere (scripts/make-demo-picture,
scripts/make-money-picture).
"""
import struct

# A 3x5 font for tick labels.
FONT = {
    "0": ["111", "101", "101", "101", "111"], "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"], "3": ["111", "001", "111", "001", "111"],
    "4": ["101", "101", "111", "001", "001"], "5": ["111", "100", "111", "001", "111"],
    "6": ["111", "100", "111", "101", "111"], "7": ["111", "001", "001", "001", "001"],
    "8": ["111", "101", "111", "101", "111"], "9": ["111", "101", "111", "001", "111"],
    ".": ["000", "000", "000", "000", "010"], "-": ["000", "000", "111", "000", "000"],
}


class Canvas:
    """W x H palette indices, row 0 at the top."""

    def __init__(self, width, height, background=0):
        self.width, self.height = width, height
        self.pixels = [[background] * width for _ in range(height)]

    def put(self, x, y, c):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = c

    def line(self, x0, y0, x1, y1, c, thick=1):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            x = round(x0 + (x1 - x0) * i / steps)
            y = round(y0 + (y1 - y0) * i / steps)
            for dx in range(-(thick // 2), thick - thick // 2):
                for dy in range(-(thick // 2), thick - thick // 2):
                    self.put(x + dx, y + dy, c)

    def polyline(self, points, c, thick=1):
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            self.line(x0, y0, x1, y1, c, thick)

    def text(self, x, y, s, c, scale=2):
        for ch in s:
            rows = FONT.get(ch)
            if rows:
                for r, bits in enumerate(rows):
                    for k, b in enumerate(bits):
                        if b == "1":
                            for sx in range(scale):
                                for sy in range(scale):
                                    self.put(x + k * scale + sx, y + r * scale + sy, c)
            x += 4 * scale


def write_bmp(canvas, palette, path):
    """An uncompressed 8-bit BMP (rows bottom up, padded to 4 bytes)."""
    w, h = canvas.width, canvas.height
    row = (w + 3) // 4 * 4
    data = bytearray()
    for y in range(h - 1, -1, -1):
        data += bytes(canvas.pixels[y]) + bytes(row - w)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette + [(0, 0, 0)] * (256 - len(palette)))
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(data), 3780, 3780, 256, 0)
    with open(path, "wb") as out:
        out.write(header + info + table + bytes(data))


def _lzw(indices, min_size):
    """GIF's variable-width LZW: codes grow from min_size + 1 bits up to 12,
    and the table starts again with a clear code when it is full."""
    clear, end = 1 << min_size, (1 << min_size) + 1
    out = bytearray()
    acc, nbits = 0, 0
    size = min_size + 1

    def emit(code):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 255)
            acc >>= 8
            nbits -= 8

    def fresh():
        return {(i,): i for i in range(clear)}, end + 1

    table, next_code = fresh()
    emit(clear)
    word = ()
    for index in indices:
        longer = word + (index,)
        if longer in table:
            word = longer
            continue
        emit(table[word])
        if next_code < 4096:
            if next_code == 1 << size:
                size += 1
            table[longer] = next_code
            next_code += 1
        else:
            emit(clear)
            table, next_code = fresh()
            size = min_size + 1
        word = (index,)
    if word:
        emit(table[word])
    emit(end)
    if nbits:
        out.append(acc & 255)
    return bytes(out)


def write_gif(canvas, palette, path):
    """A GIF89a of one frame with a global colour table."""
    bits = max(1, (len(palette) - 1).bit_length())
    table = b"".join(bytes(c) for c in palette + [(0, 0, 0)] * ((1 << bits) - len(palette)))
    min_size = max(2, bits)
    data = _lzw([c for row in canvas.pixels for c in row], min_size)
    blocks = b"".join(bytes((len(data[i:i + 255]),)) + data[i:i + 255] for i in range(0, len(data), 255))
    with open(path, "wb") as out:
        out.write(b"GIF89a" + struct.pack("<HHBBB", canvas.width, canvas.height, 0x80 | (bits - 1), 0, 0))
        out.write(table)
        out.write(b"\x2c" + struct.pack("<HHHHB", 0, 0, canvas.width, canvas.height, 0))
        out.write(bytes((min_size,)) + blocks + b"\x00" + b"\x3b")
