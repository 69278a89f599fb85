#!/usr/bin/env python3
"""Counts pixels of a PNG picture, for end-to-end checks of what a window shows.

  png_pixels.py FILE size                     -> "WIDTH HEIGHT"
  png_pixels.py FILE X0 Y0 X1 Y1 KIND...      -> one count per KIND, in order

The rectangle takes x in [X0, X1) and y in [Y0, Y1). A KIND is
  R,G,B      pixels within 24 of that colour in every channel (anti-aliased
             edges of thin lines still count),
  dark       pixels with every channel below 100 (text, outlines),
  coloured   pixels whose channels differ by 60 or more (anything not grey).
Only the standard library: 8-bit RGB or RGBA pictures, not interlaced, which
is what Qt writes.
"""
import struct
import sys
import zlib
from collections import Counter

TOLERANCE = 24


def read_png(path):
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError(f'{path}: not a PNG file')
    pos, idat, header = 8, [], None
    while pos + 8 <= len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat.append(body)
        elif kind == b'IEND':
            break
    if header is None:
        raise ValueError(f'{path}: no IHDR chunk')
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in (2, 6) or interlace != 0:
        raise ValueError(f'{path}: unsupported PNG (depth {depth}, colour type {colour_type}, '
                         f'interlace {interlace})')
    bpp = 3 if colour_type == 2 else 4
    raw = zlib.decompress(b''.join(idat))
    stride = width * bpp
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        method = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        if method == 1:
            for x in range(bpp, stride):
                line[x] = (line[x] + line[x - bpp]) & 255
        elif method == 2:
            for x in range(stride):
                line[x] = (line[x] + previous[x]) & 255
        elif method == 3:
            for x in range(stride):
                left = line[x - bpp] if x >= bpp else 0
                line[x] = (line[x] + (left + previous[x]) // 2) & 255
        elif method == 4:
            for x in range(stride):
                a = line[x - bpp] if x >= bpp else 0
                b = previous[x]
                c = previous[x - bpp] if x >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        elif method != 0:
            raise ValueError(f'{path}: bad filter {method}')
        rows.append(bytes(line))
        previous = line
    return width, height, bpp, rows


def matches(kind, pixel):
    if kind == 'dark':
        return max(pixel) < 100
    if kind == 'coloured':
        return max(pixel) - min(pixel) >= 60
    target = tuple(int(v) for v in kind.split(','))
    return all(abs(a - b) <= TOLERANCE for a, b in zip(pixel, target))


def main(argv):
    width, height, bpp, rows = read_png(argv[1])
    if argv[2:] == ['size']:
        print(width, height)
        return 0
    x0, y0, x1, y1 = (int(v) for v in argv[2:6])
    if not (0 <= x0 < x1 <= width and 0 <= y0 < y1 <= height):
        raise ValueError(f'rectangle {x0} {y0} {x1} {y1} outside the {width} x {height} picture')
    seen = Counter()
    for y in range(y0, y1):
        row = rows[y]
        for x in range(x0, x1):
            seen[row[x * bpp:x * bpp + 3]] += 1
    for kind in argv[6:]:
        print(sum(n for pixel, n in seen.items() if matches(kind, tuple(pixel))))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
