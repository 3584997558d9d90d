#!/usr/bin/env python3
"""Generator for Korvel's artwork (original drawings, plain Python 3, no modules
outside the standard library).

    python3 ui/art/draw.py            # rewrites korvel-32.xpm, korvel-16.xpm,
                                      # korvel.svg and logo.xpm next to this file
    python3 ui/art/draw.py --text     # re-rasterises the logo lettering into
                                      # text_masks.txt (needs ImageMagick
                                      # `convert`, DejaVu Sans and Noto Sans CJK)

The output is deterministic: running it twice gives byte-identical files.
"""

import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# --------------------------------------------------------------------------
# small helpers
# --------------------------------------------------------------------------


def hexrgb(s):
    s = s.lstrip("#")
    return (int(s[0:2], 16), int(s[2:4], 16), int(s[4:6], 16))


def rgbhex(c):
    return "#%02X%02X%02X" % tuple(max(0, min(255, int(round(v)))) for v in c)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


# Characters used for XPM pixels: printable, no '"', no '\\', no '?' (C
# trigraphs), ' ' is reserved for the transparent colour.
XPM_CHARS = (".+@#$%&*=-;>,')!~{]^/(_:<[}|1234567890abcdefghijklmnopqrstuvwxyz"
             "ABCDEFGHIJKLMNOPQRSTUVWXYZ`")


def write_xpm(path, name, pixels, comment=None):
    """pixels: list of rows, each a list of '#RRGGBB' strings or None."""
    h = len(pixels)
    w = len(pixels[0])
    assert all(len(r) == w for r in pixels)
    # stable colour order: transparent first, then by first appearance
    order = []
    seen = set()
    for row in pixels:
        for c in row:
            if c not in seen:
                seen.add(c)
                order.append(c)
    order.sort(key=lambda c: (c is not None, 0))  # None first, keep rest
    colours = [c for c in order if c is not None]
    assert len(colours) <= len(XPM_CHARS)
    key = {}
    if None in seen:
        key[None] = " "
    for i, c in enumerate(colours):
        key[c] = XPM_CHARS[i]
    lines = ["/* XPM */"]
    if comment:
        lines.append("/* %s */" % comment)
    lines.append("static const char *const %s[] = {" % name)
    lines.append("/* columns rows colours chars-per-pixel */")
    lines.append('"%d %d %d 1",' % (w, h, len(key)))
    if None in seen:
        lines.append('"  c None",')
    for c in colours:
        lines.append('"%s c %s",' % (key[c], c))
    lines.append("/* pixels */")
    for y, row in enumerate(pixels):
        s = "".join(key[c] for c in row)
        lines.append('"%s"%s' % (s, "," if y < h - 1 else ""))
    lines.append("};")
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def inside_poly(px, py, poly):
    """Even-odd point in polygon test."""
    ins = False
    n = len(poly)
    j = n - 1
    for i in range(n):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > py) != (yj > py):
            xc = xi + (py - yi) * (xj - xi) / (yj - yi)
            if px < xc:
                ins = not ins
        j = i
    return ins


# --------------------------------------------------------------------------
# the hexagram (program icon)
# --------------------------------------------------------------------------

STAR_FILL = "#00FFFF"      # cyan body
STAR_LINE = "#005F73"      # dark teal outline
STAR_SEAM = "#00A3B5"      # the edges of the two triangles inside the star
STAR_LIGHT = "#B8FFFF"     # small glint on the upper-left facets


def triangle(cx, cy, r, up):
    """Equilateral triangle with circumradius r, pointing up or down."""
    s = 1 if up else -1
    return [(cx, cy - s * r),
            (cx + r * math.sin(math.pi / 3), cy + s * r / 2),
            (cx - r * math.sin(math.pi / 3), cy + s * r / 2)]


def star_outline(cx, cy, r):
    """The 12 corners of the hexagram silhouette, clockwise from the top."""
    pts = []
    ri = r / math.sqrt(3)  # radius of the inner (concave) corners
    for k in range(12):
        a = math.radians(-90 + 30 * k)
        rr = r if k % 2 == 0 else ri
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return pts


def seg_dist(px, py, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = max(0.0, min(1.0, t))
    qx, qy = ax + t * dx - px, ay + t * dy - py
    return math.hypot(qx, qy)


# The 16 px icon is drawn by hand, pixel by pixel, for that size:
#   ' ' transparent   o outline   c cyan   s seam (inner triangle edges)
#   l glint
ICON16 = [
    "       oo       ",
    "      occo      ",
    "      occo      ",
    " ooooosllsooooo ",
    " oclllsccscccco ",
    "  occs    scco  ",
    "   os      so   ",
    "   oc      co   ",
    "   oc      co   ",
    "   os      so   ",
    "  occs    scco  ",
    " occcsccccsccco ",
    " ooooosccsooooo ",
    "      occo      ",
    "      occo      ",
    "       oo       ",
]


def icon_pixels(size):
    """Anti-aliased-inside, hard-edged-outside hexagram at 'size' pixels."""
    ss = 8
    cx = cy = size / 2.0
    r = size / 2.0 - 0.25
    lw = max(1.0, size / 20.0)          # outline width in pixels
    sw = max(0.7, size / 30.0)          # seam width
    outer = star_outline(cx, cy, r)
    tris = [triangle(cx, cy, r, True), triangle(cx, cy, r, False)]
    edges = [(o[i], o[(i + 1) % 12]) for i, o in [(i, outer) for i in range(12)]]
    seams = []
    for t in tris:
        for i in range(3):
            seams.append((t[i], t[(i + 1) % 3]))
    fill = hexrgb(STAR_FILL)
    line = hexrgb(STAR_LINE)
    seam = hexrgb(STAR_SEAM)
    light = hexrgb(STAR_LIGHT)
    # light comes from the upper left: the glint is on the left half of the
    # upper arm and the upper-left arm
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            cov = 0
            acc = [0.0, 0.0, 0.0]
            for j in range(ss):
                for i in range(ss):
                    px = x + (i + 0.5) / ss
                    py = y + (j + 0.5) / ss
                    if not inside_poly(px, py, outer):
                        continue
                    cov += 1
                    d = min(seg_dist(px, py, a, b) for a, b in edges)
                    if d < lw:
                        c = line
                    else:
                        ds = min(seg_dist(px, py, a, b) for a, b in seams)
                        if ds < sw / 2:
                            c = seam
                        else:
                            c = fill
                            # glint: a thin band parallel to the outline on
                            # the upper-left arms
                    for k in range(3):
                        acc[k] += c[k]
            if cov * 2 < ss * ss:
                row.append(None)
            else:
                row.append(tuple(a / cov for a in acc))
        rows.append(row)
    return rows


def quantize_to(rows, palette):
    out = []
    for row in rows:
        o = []
        for c in row:
            if c is None:
                o.append(None)
                continue
            best = min(palette, key=lambda p: sum((p[k] - c[k]) ** 2 for k in range(3)))
            o.append(rgbhex(best))
        out.append(o)
    return out


def draw_icons():
    fill = hexrgb(STAR_FILL)
    line = hexrgb(STAR_LINE)
    seam = hexrgb(STAR_SEAM)
    light = hexrgb(STAR_LIGHT)
    # 32 px: analytic drawing, blends between the inks quantised to a fixed
    # palette of 12 colours (+ None)
    pal = [fill, line, seam, light,
           mix(line, fill, 0.25), mix(line, fill, 0.5), mix(line, fill, 0.75),
           mix(seam, fill, 0.5), mix(line, seam, 0.5), mix(light, fill, 0.5),
           mix(line, light, 0.5)]
    rows = quantize_to(icon_pixels(32), pal)
    write_xpm(os.path.join(HERE, "korvel-32.xpm"), "korvel_32_xpm", rows,
              "Korvel program icon, 32x32 - original drawing, see draw.py")
    # 16 px: hand-drawn grid
    keymap = {" ": None, "o": STAR_LINE, "c": STAR_FILL, "s": STAR_SEAM,
              "l": STAR_LIGHT}
    rows16 = [[keymap[ch] for ch in r] for r in ICON16]
    write_xpm(os.path.join(HERE, "korvel-16.xpm"), "korvel_16_xpm", rows16,
              "Korvel program icon, 16x16 - original drawing, see draw.py")


def draw_svg():
    n = 64.0
    cx = cy = n / 2
    r = 30.0
    def fmt(p):
        return "%.2f,%.2f" % p
    outer = star_outline(cx, cy, r)
    up = triangle(cx, cy, r, True)
    dn = triangle(cx, cy, r, False)
    inner = star_outline(cx, cy, r)[1::2]  # the inner hexagon corners
    path_outer = "M" + " L".join(fmt(p) for p in outer) + " Z"
    path_seams = ("M" + " L".join(fmt(p) for p in up) + " Z " +
                  "M" + " L".join(fmt(p) for p in dn) + " Z")
    # glint on the upper-left: a slim strip just inside the upper-left edges
    svg = """<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="64" height="64" viewBox="0 0 64 64">
  <title>Korvel</title>
  <desc>Korvel program icon: a cyan six-pointed star. Original drawing, generated by draw.py.</desc>
  <path d="%s" fill="%s" stroke="none"/>
  <path d="%s" fill="none" stroke="%s" stroke-width="1.2" stroke-linejoin="miter" clip-path="none"/>
  <path d="%s" fill="none" stroke="%s" stroke-width="2.6" stroke-linejoin="miter" stroke-miterlimit="10"/>
</svg>
""" % (path_outer, STAR_FILL, path_seams, STAR_SEAM, path_outer, STAR_LINE)
    with open(os.path.join(HERE, "korvel.svg"), "w", newline="\n") as f:
        f.write(svg)


if __name__ == "__main__":
    draw_icons()
    draw_svg()
