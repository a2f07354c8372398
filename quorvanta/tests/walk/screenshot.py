"""The X screen as a PNG: xwd dumps the root window, this turns its 24/32-bit pixels into a PNG."""
import struct
import subprocess
import zlib


def _png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)  # 8-bit RGB
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")


def xwd_to_png(data):
    """A ZPixmap dump of a TrueColor screen (what Xvfb at depth 24 gives) as PNG bytes."""
    fields = struct.unpack(">25I", data[:100])
    header_size, _version, pixmap_format, depth, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask = fields[14:17]
    ncolors = fields[19]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32) or depth < 24:
        raise ValueError(f"unsupported dump: format {pixmap_format}, depth {depth}, {bits_per_pixel} bpp")
    offset = header_size + ncolors * 12
    step = bits_per_pixel // 8
    order = "<" if byte_order == 0 else ">"

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    rows = []
    for y in range(height):
        line = data[offset + y * bytes_per_line: offset + y * bytes_per_line + width * step]
        if step == 4:
            pixels = struct.unpack(f"{order}{width}I", line)
        else:
            pixels = [int.from_bytes(line[i:i + 3], "little" if order == "<" else "big") for i in range(0, len(line), 3)]
        row = bytearray(width * 3)
        row[0::3] = bytes((p & red_mask) >> rs for p in pixels)
        row[1::3] = bytes((p & green_mask) >> gs for p in pixels)
        row[2::3] = bytes((p & blue_mask) >> bs for p in pixels)
        rows.append(bytes(row))
    return _png(width, height, rows)


def capture(display, path, env):
    dump = subprocess.run(["xwd", "-root", "-silent", "-display", display], env=env, check=True,
                          stdout=subprocess.PIPE, timeout=30).stdout
    with open(path, "wb") as out:
        out.write(xwd_to_png(dump))
