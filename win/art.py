#!/usr/bin/env python3
"""The Windows resources' pictures, made at build time from the window's art in ui/art:

  art.py icon OUT.ico PNG...    one .ico holding each PNG as a 16-colour image
  art.py bitmap OUT.bmp PNG    the PNG as a 24-bit Windows bitmap (no alpha)

Plain Python 3, standard library only: the window's PNGs are the pictures' source of truth;
nothing is drawn twice.
"""

import re
import struct
import sys
import zlib


def icon_image(width: int, height: int, pixels: list) -> bytes:
    """One image of an .ico: a 4-bit DIB of twice the height (colours, then the AND mask)."""
    palette = sorted({p for p in pixels if p is not None})
    if len(palette) > 15:
        raise SystemExit("an icon image may have at most 15 colours besides transparency")
    palette = [(0, 0, 0)] + palette + [(0, 0, 0)] * (15 - len(palette))
    index = {colour: i for i, colour in enumerate(palette) if i > 0}
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    xor_stride = ((width * 4 + 31) // 32) * 4
    and_stride = ((width + 31) // 32) * 4
    xor_rows, and_rows = [], []
    for y in reversed(range(height)):  # bottom-up
        row = pixels[y * width : (y + 1) * width]
        nibbles = [0 if p is None else index[p] for p in row] + [0]
        packed = bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, width, 2))
        xor_rows.append(packed.ljust(xor_stride, b"\0"))
        bits = 0
        for x, p in enumerate(row):
            if p is None:
                bits |= 1 << (and_stride * 8 - 1 - x)
        and_rows.append(bits.to_bytes(and_stride, "big"))
    return header + colours + b"".join(xor_rows) + b"".join(and_rows)


def icon_pixels(path: str) -> tuple[int, int, list[tuple[int, int, int] | None]]:
    """Width, height and the pixels row by row from the top, None for transparent: the
    icons are drawn with fully opaque or fully clear pixels only."""
    width, height, rows, channels = read_png_rows(path)
    pixels: list[tuple[int, int, int] | None] = []
    for line in rows:
        for x in range(width):
            px = line[x * channels : (x + 1) * channels]
            pixels.append(None if channels == 4 and px[3] < 128 else (px[0], px[1], px[2]))
    return width, height, pixels


def write_icon(out: str, pngs: list[str]) -> None:
    images = [(w, h, icon_image(w, h, p)) for w, h, p in (icon_pixels(x) for x in pngs)]
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    for width, height, data in images:
        directory += struct.pack("<BBBBHHII", width % 256, height % 256, 16, 0, 1, 4,
                                 len(data), offset)
        offset += len(data)
    with open(out, "wb") as handle:
        handle.write(directory + b"".join(data for _, _, data in images))


def read_png_rows(path: str) -> tuple[int, int, list[bytes], int]:
    """Width, height, the rows from the top and the channels (3 or 4) of an 8-bit RGB or
    RGBA PNG."""
    with open(path, "rb") as handle:
        data = handle.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos : pos + 8])
        body = data[pos + 8 : pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise SystemExit(f"{path}: only 8-bit RGB or RGBA PNGs without interlacing are read")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + pred) & 0xFF
        previous = line
        rows.append(bytes(line))
    return width, height, rows, channels


def read_png(path: str) -> tuple[int, int, list[bytes]]:
    """Width, height and the RGB rows from the top, an alpha channel laid over white, as the
    logo lies on paper."""
    width, height, rows, channels = read_png_rows(path)
    if channels == 3:
        return width, height, rows
    flat = []
    for line in rows:
        rgb = bytearray()
        for x in range(width):
            r, g, b, a = line[x * 4 : x * 4 + 4]
            rgb += bytes((c * a + 255 * (255 - a)) // 255 for c in (r, g, b))
        flat.append(bytes(rgb))
    return width, height, flat


def write_bitmap(out: str, png: str) -> None:
    width, height, rows = read_png(png)
    stride = ((width * 3 + 3) // 4) * 4
    pixels = b""
    for row in reversed(rows):  # bottom-up, BGR
        bgr = bytearray(row)
        bgr[0::3], bgr[2::3] = row[2::3], row[0::3]
        pixels += bytes(bgr).ljust(stride, b"\0")
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 3780, 3780, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    with open(out, "wb") as handle:
        handle.write(file_header + info + pixels)


def main() -> int:
    if len(sys.argv) >= 4 and sys.argv[1] == "icon":
        write_icon(sys.argv[2], sys.argv[3:])
    elif len(sys.argv) == 4 and sys.argv[1] == "bitmap":
        write_bitmap(sys.argv[2], sys.argv[3])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
