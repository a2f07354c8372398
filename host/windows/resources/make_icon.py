#!/usr/bin/env python3
"""Writes the program's icon: a rounded teal square with a white microphone ring and a red
recording dot. Ten images: 256 px as 32-bit PNG, and 48, 32 and 16 px each at 4, 8 and 32 bits
per pixel (uncompressed bitmaps). Usage: make_icon.py OUTPUT.ico"""

import struct
import sys
import zlib

TEAL = (0x0F, 0x76, 0x6E)
WHITE = (0xFF, 0xFF, 0xFF)
RED = (0xE1, 0x1D, 0x48)

# The 16 colours of the standard 4-bit palette; the drawing is mapped to the nearest.
VGA16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
         (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
         (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def render(size):
    """RGBA rows, top first, with 4x4 supersampling for smooth edges."""
    rows = []
    s = float(size)
    radius = s * 0.22
    for y in range(size):
        row = []
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(4):
                for sx in range(4):
                    px = x + (sx + 0.5) / 4
                    py = y + (sy + 0.5) / 4
                    colour = sample(px / s, py / s, radius / s)
                    if colour is None:
                        continue
                    acc[0] += colour[0]
                    acc[1] += colour[1]
                    acc[2] += colour[2]
                    acc[3] += 255
            alpha = acc[3] / 16
            if alpha == 0:
                row.append((0, 0, 0, 0))
            else:
                n = acc[3] / 255
                row.append((round(acc[0] / n), round(acc[1] / n), round(acc[2] / n), round(alpha)))
        rows.append(row)
    return rows


def sample(u, v, r):
    """Colour at (u, v) in the unit square, or None outside the rounded square."""
    m = 0.04
    if u < m or v < m or u > 1 - m or v > 1 - m:
        return None
    cx = min(max(u, m + r), 1 - m - r)
    cy = min(max(v, m + r), 1 - m - r)
    if (u - cx) ** 2 + (v - cy) ** 2 > r * r:
        return None
    d2 = (u - 0.5) ** 2 + (v - 0.5) ** 2
    if d2 <= 0.14 ** 2:
        return RED
    if 0.22 ** 2 <= d2 <= 0.30 ** 2:
        return WHITE
    return TEAL


def png(rows):
    size = len(rows)
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def nearest(colour, palette):
    return min(range(len(palette)),
               key=lambda i: sum((a - b) ** 2 for a, b in zip(colour, palette[i])))


def padded(data):
    return data + b"\x00" * ((4 - len(data) % 4) % 4)


def dib(rows, bits):
    size = len(rows)
    if bits == 4:
        palette = VGA16
    elif bits == 8:
        palette = [TEAL, WHITE, RED] + [(i, i, i) for i in range(253)]
    else:
        palette = []
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0, 0, 0, 0,
                         len(palette), 0)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    colour_rows = []
    mask_rows = []
    for row in reversed(rows):  # bottom-up
        if bits == 32:
            colour_rows.append(b"".join(bytes((b, g, r, a)) for r, g, b, a in row))
        else:
            indices = [nearest(px[:3], palette) if px[3] >= 128 else 0 for px in row]
            if bits == 8:
                colour_rows.append(padded(bytes(indices)))
            else:
                packed = bytearray()
                for i in range(0, size, 2):
                    packed.append((indices[i] << 4) | (indices[i + 1] if i + 1 < size else 0))
                colour_rows.append(padded(bytes(packed)))
        mask = bytearray((size + 7) // 8)
        for i, px in enumerate(row):
            if px[3] < 128:
                mask[i // 8] |= 0x80 >> (i % 8)
        mask_rows.append(padded(bytes(mask)))
    return header + table + b"".join(colour_rows) + b"".join(mask_rows)


def main():
    images = [(256, 32, png(render(256)))]
    for size in (48, 32, 16):
        drawing = render(size)
        for bits in (4, 8, 32):
            images.append((size, bits, dib(drawing, bits)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, bits, data in images:
        colours = 16 if bits == 4 else 0
        out += struct.pack("<BBBBHHII", size % 256, size % 256, colours, 0, 1, bits, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, _, data in images)
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
