#!/usr/bin/env python3
"""png_share.py FILE RRGGBB: prints the share (0..1) of the picture's pixels that have the colour.

Reads the 8-bit, non-interlaced RGB and RGBA pictures that Qt writes."""
import struct
import sys
import zlib


def pixels(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG picture")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", chunk)
        elif kind == b"IDAT":
            idat += chunk
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise SystemExit(f"{path}: unsupported PNG layout (depth {depth}, colour type {colour})")
    raw, stride = zlib.decompress(idat), width * channels
    previous, rows, pos = bytearray(stride), [], 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    for line in rows:
        for i in range(0, stride, channels):
            yield tuple(line[i:i + 3])


def main():
    path, colour = sys.argv[1], sys.argv[2]
    wanted = tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4))
    total = matching = 0
    for pixel in pixels(path):
        total += 1
        matching += pixel == wanted
    print(f"{matching / total:.3f}" if total else "0")


if __name__ == "__main__":
    main()
