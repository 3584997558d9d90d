#!/usr/bin/env python3
"""Generator for Korvel's artwork (original drawings, plain Python 3, no modules
outside the standard library).

    python3 tools/art/draw.py         # rewrites korvel-32.png, korvel-16.png,
                                      # korvel.svg and logo.png in ui/art
    python3 tools/art/draw.py --text  # re-rasterises the logo lettering into
                                      # text_masks.txt next to this file (needs
                                      # ImageMagick `convert`, DejaVu Sans and
                                      # Noto Sans CJK)

The output is deterministic: running it twice gives byte-identical files.
"""

import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# Where the drawings go: the window compiles them in from there, the package installs the
# icons from there and the web page embeds the logo and the star.
ART = os.path.join(HERE, os.pardir, os.pardir, "ui", "art")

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


def write_png(path, pixels):
    """pixels: list of rows of '#RRGGBB' strings, or None for a transparent pixel. An 8-bit
    PNG, RGB when every pixel is opaque and RGBA otherwise, the same bytes on every run."""
    import struct
    import zlib

    h = len(pixels)
    w = len(pixels[0])
    assert all(len(r) == w for r in pixels)
    alpha = any(c is None for row in pixels for c in row)
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # no filter
        for c in row:
            if c is None:
                raw += bytes(4)
            else:
                raw += bytes.fromhex(c[1:]) + (b"\xff" if alpha else b"")

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6 if alpha else 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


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


# The 16 px icon is drawn by hand, pixel by pixel, for that size (at this
# size the inner triangle edges are left out, they would only blur it):
#   ' ' transparent   o outline   c cyan
ICON16_TOP = [
    "       oo       ",
    "       oo       ",
    "      occo      ",
    "      occo      ",
    " oooooccccooooo ",
    "  occcccccccco  ",
    "   occcccccco   ",
    "   occcccccco   ",
]
ICON16 = ICON16_TOP + ICON16_TOP[::-1]


def icon_grid(size, r):
    """Hexagram on the pixel grid, no anti-aliasing (crisp pixel art):
    'o' one pixel outline, 's' the edges of the inner hexagon (where the
    two triangles cross), 'c' cyan fill, ' ' transparent."""
    cx = cy = size / 2.0
    outer = star_outline(cx, cy, r)
    hexv = outer[1::2]          # the six concave corners
    ins = [[inside_poly(x + 0.5, y + 0.5, outer) for x in range(size)]
           for y in range(size)]

    def filled(x, y):
        return 0 <= x < size and 0 <= y < size and ins[y][x]

    # the hexagon edges, moved half a pixel towards the centre so that they
    # line up with the (inside) outline pixels they continue
    seams = []
    for i in range(6):
        a, b = hexv[i], hexv[(i + 1) % 6]
        mx, my = (a[0] + b[0]) / 2 - cx, (a[1] + b[1]) / 2 - cy
        ln = math.hypot(mx, my)
        ox, oy = -mx / ln * 0.5, -my / ln * 0.5
        seams.append(((a[0] + ox, a[1] + oy), (b[0] + ox, b[1] + oy)))
    grid = []
    for y in range(size):
        row = ""
        for x in range(size):
            if not ins[y][x]:
                row += " "
            elif not all(filled(x + dx, y + dy)
                         for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                row += "o"
            elif min(seg_dist(x + 0.5, y + 0.5, p, q) for p, q in seams) <= 0.5:
                row += "s"
            else:
                row += "c"
        grid.append(row)
    return grid


def draw_icons():
    keymap = {" ": None, "o": STAR_LINE, "c": STAR_FILL, "s": STAR_SEAM}
    rows32 = [[keymap[ch] for ch in r] for r in icon_grid(32, 15.5)]
    write_png(os.path.join(ART, "korvel-32.png"), rows32)
    rows16 = [[keymap[ch] for ch in r] for r in ICON16]
    write_png(os.path.join(ART, "korvel-16.png"), rows16)


def draw_svg():
    cx = cy = 32.0
    r = 28.5

    def path(pts):
        return "M" + " L".join("%.3f,%.3f" % p for p in pts) + " Z"

    outer = star_outline(cx, cy, r)
    hexagon = outer[1::2]
    svg = """<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="64" height="64" viewBox="0 0 64 64">
  <title>Korvel</title>
  <desc>Korvel program icon: a cyan six-pointed star. Original drawing, generated by draw.py.</desc>
  <path d="%s" fill="%s" stroke="none"/>
  <path d="%s" fill="none" stroke="%s" stroke-width="1.5" stroke-linejoin="miter"/>
  <path d="%s" fill="none" stroke="%s" stroke-width="2.5" stroke-linejoin="miter" stroke-miterlimit="4"/>
</svg>
""" % (path(outer), STAR_FILL, path(hexagon), STAR_SEAM, path(outer), STAR_LINE)
    with open(os.path.join(ART, "korvel.svg"), "w", newline="\n") as f:
        f.write(svg)


# --------------------------------------------------------------------------
# the logo: a motorised drum pulley with its belt, drawn by a tiny
# orthographic ray caster with flat ("technical illustration") shading
# --------------------------------------------------------------------------

LOGO_W, LOGO_H = 257, 191
SHOWN_W, SHOWN_H = 221, 173              # what the result panel shows of it
SS = 3                                   # samples per pixel per axis

BG = (246, 248, 248)                     # paper
INK = (34, 52, 60)                       # outlines
SHADOW = (222, 228, 229)                 # drop shadow on the paper


def v_add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def v_mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def v_dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def v_cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
            a[0] * b[1] - a[1] * b[0])


def v_norm(a):
    ln = math.sqrt(v_dot(a, a))
    return (a[0] / ln, a[1] / ln, a[2] / ln)


class Solid:
    """Convex solid: intersection of half-spaces and infinite cylinders
    (axis along z or x), optionally minus one infinite cylinder along z
    ('hole').  Every bounding surface carries a face name used for shading
    and for finding the lines to ink."""

    def __init__(self, name, material, hole=None):
        self.name = name
        self.material = material
        self.planes = []      # (normal, c, face): inside if n.p <= c
        self.cyls = []        # (axis, (u0, v0), r, face)
        self.hole = hole      # ((x0, y0), r, face) cylinder along z removed

    def plane(self, n, c, face):
        self.planes.append((n, c, face))
        return self

    def box(self, x0, x1, y0, y1, z0, z1, faces=None):
        f = faces or {}
        self.plane((1, 0, 0), x1, f.get("+x", "+x"))
        self.plane((-1, 0, 0), -x0, f.get("-x", "-x"))
        self.plane((0, 1, 0), y1, f.get("+y", "+y"))
        self.plane((0, -1, 0), -y0, f.get("-y", "-y"))
        self.plane((0, 0, 1), z1, f.get("+z", "+z"))
        self.plane((0, 0, -1), -z0, f.get("-z", "-z"))
        return self

    def cyl(self, axis, centre, r, face):
        self.cyls.append((axis, centre, r, face))
        return self

    def corners(self):
        """Rough bounding box for screen-space culling (from the planes and
        the cylinders)."""
        lo = [-1e9, -1e9, -1e9]
        hi = [1e9, 1e9, 1e9]
        for n, c, _ in self.planes:
            for k in range(3):
                if n[k] == 1 and n[(k + 1) % 3] == 0 and n[(k + 2) % 3] == 0:
                    hi[k] = min(hi[k], c)
                if n[k] == -1 and n[(k + 1) % 3] == 0 and n[(k + 2) % 3] == 0:
                    lo[k] = max(lo[k], -c)
        for axis, (u0, v0), r, _ in self.cyls:
            ku, kv = (0, 1) if axis == "z" else (1, 2)
            lo[ku] = max(lo[ku], u0 - r)
            hi[ku] = min(hi[ku], u0 + r)
            lo[kv] = max(lo[kv], v0 - r)
            hi[kv] = min(hi[kv], v0 + r)
        return [(x, y, z) for x in (lo[0], hi[0]) for y in (lo[1], hi[1])
                for z in (lo[2], hi[2])]

    def hit(self, o, d):
        """Nearest entry point of the ray o + t d (t > 0):
        (t, normal, face) or None."""
        t0, t1 = -1e30, 1e30
        n0 = None
        f0 = None
        for n, c, face in self.planes:
            den = n[0] * d[0] + n[1] * d[1] + n[2] * d[2]
            num = c - (n[0] * o[0] + n[1] * o[1] + n[2] * o[2])
            if abs(den) < 1e-12:
                if num < 0:
                    return None
                continue
            t = num / den
            if den < 0:
                if t > t0:
                    t0, n0, f0 = t, n, face
            elif t < t1:
                t1 = t
            if t0 > t1:
                return None
        for axis, (u0, v0), r, face in self.cyls:
            if axis == "z":
                ou, ov, du, dv = o[0] - u0, o[1] - v0, d[0], d[1]
            else:
                ou, ov, du, dv = o[1] - u0, o[2] - v0, d[1], d[2]
            a = du * du + dv * dv
            b = 2 * (ou * du + ov * dv)
            c = ou * ou + ov * ov - r * r
            if a < 1e-12:
                if c > 0:
                    return None
                continue
            disc = b * b - 4 * a * c
            if disc <= 0:
                return None
            sq = math.sqrt(disc)
            ta = (-b - sq) / (2 * a)
            tb = (-b + sq) / (2 * a)
            if ta > t0:
                p = (o[0] + ta * d[0], o[1] + ta * d[1], o[2] + ta * d[2])
                if axis == "z":
                    n = ((p[0] - u0) / r, (p[1] - v0) / r, 0.0)
                else:
                    n = (0.0, (p[1] - u0) / r, (p[2] - v0) / r)
                t0, n0, f0 = ta, n, face
            if tb < t1:
                t1 = tb
            if t0 > t1:
                return None
        if self.hole is not None:
            (hx, hy), hr, hface = self.hole
            ou, ov = o[0] - hx, o[1] - hy
            a = d[0] * d[0] + d[1] * d[1]
            b = 2 * (ou * d[0] + ov * d[1])
            c = ou * ou + ov * ov - hr * hr
            disc = b * b - 4 * a * c
            if a > 1e-12 and disc > 0:
                sq = math.sqrt(disc)
                ca = (-b - sq) / (2 * a)
                cb = (-b + sq) / (2 * a)
                if ca < t0 < cb:          # entry point lies in the hole
                    if cb > t1:
                        return None
                    p = (o[0] + cb * d[0], o[1] + cb * d[1], o[2] + cb * d[2])
                    t0 = cb
                    n0 = (-(p[0] - hx) / hr, -(p[1] - hy) / hr, 0.0)
                    f0 = hface
        if t0 <= 0 or n0 is None:
            return None
        return t0, n0, f0


# --- the scene --------------------------------------------------------------
# world: x along the belt (the conveyor runs off to -x, the drum is its head
# pulley), y up, z along the drum axis (towards the viewer).  Drum radius 1.

DRUM_R = 1.0
DRUM_HALF = 1.45          # half face length
BELT_T = 0.10             # belt thickness
BELT_HALF = 1.05          # half belt width
RUN = 2.3                 # how far the belt runs are drawn to -x
SHAFT_R = 0.15
HUB_R = 0.36
BRK_Z0, BRK_Z1 = 1.62, 1.80   # bracket plates, z range (mirrored at the back)
RAIL_Y0, RAIL_Y1 = -2.05, -1.72


def scene():
    S = []
    # drum shell with its two end discs
    S.append(Solid("drum", "shell")
             .cyl("z", (0, 0), DRUM_R, "shell")
             .plane((0, 0, 1), DRUM_HALF, "face")
             .plane((0, 0, -1), DRUM_HALF, "backface"))
    # raised hub (bearing housing) on both ends
    for s in (1, -1):
        z0, z1 = sorted((s * DRUM_HALF, s * (DRUM_HALF + 0.10)))
        S.append(Solid("hub%d" % s, "hub")
                 .cyl("z", (0, 0), HUB_R, "hubside")
                 .plane((0, 0, 1), z1, "hubface")
                 .plane((0, 0, -1), -z0, "hubback"))
    # stationary shaft through both brackets
    S.append(Solid("shaft", "shaft")
             .cyl("z", (0, 0), SHAFT_R, "shaftside")
             .plane((0, 0, 1), BRK_Z1 + 0.12, "shaftend")
             .plane((0, 0, -1), BRK_Z1 + 0.12, "shaftback"))
    # the belt: wrap (half ring on the +x side) and the two straight runs
    belt_faces = {"+z": "beltedge", "-z": "beltedge2"}
    S.append(Solid("wrap", "belt",
                   hole=((0, 0), DRUM_R, "beltinside"))
             .cyl("z", (0, 0), DRUM_R + BELT_T, "belttop")
             .plane((-1, 0, 0), 0.0, "cut")
             .plane((0, 0, 1), BELT_HALF, "beltedge")
             .plane((0, 0, -1), BELT_HALF, "beltedge2"))
    S.append(Solid("toprun", "belt")
             .box(-RUN, 0, DRUM_R, DRUM_R + BELT_T, -BELT_HALF, BELT_HALF,
                  dict(belt_faces, **{"+y": "belttop", "-x": "beltcut",
                                      "+x": "cut", "-y": "beltunder"})))
    S.append(Solid("botrun", "belt")
             .box(-RUN, 0, -DRUM_R - BELT_T, -DRUM_R, -BELT_HALF, BELT_HALF,
                  dict(belt_faces, **{"+y": "beltinner", "-x": "beltcut",
                                      "+x": "cut", "-y": "belttop"})))
    # end brackets: plate with a rounded top, standing on the side rails
    for s in (1, -1):
        z0, z1 = sorted((s * BRK_Z0, s * BRK_Z1))
        S.append(Solid("brk%d" % s, "frame")
                 .box(-0.28, 0.28, RAIL_Y1, 0.0, z0, z1))
        S.append(Solid("brktop%d" % s, "frame")
                 .cyl("z", (0, 0), 0.28, "round")
                 .plane((0, 0, 1), z1, "+z").plane((0, 0, -1), -z0, "-z")
                 .plane((0, -1, 0), 0.0, "-y"))
        # side rail of the conveyor frame
        S.append(Solid("rail%d" % s, "frame")
                 .box(-RUN - 0.2, 0.62, RAIL_Y0, RAIL_Y1,
                      z0 - 0.06, z1 + 0.06))
    # cable gland of the drum motor on the front shaft end (the motor sits
    # inside the drum, its leads come out through the stationary shaft)
    S.append(Solid("gland", "gland")
             .cyl("z", (0, 0), 0.105, "glandside")
             .plane((0, 0, 1), BRK_Z1 + 0.30, "glandend")
             .plane((0, 0, -1), -(BRK_Z1 + 0.12), "glandback"))
    return S


# flat colour ramps (dark .. light) for every material
MATERIALS = {
    "shell": [(112, 128, 138), (150, 165, 174), (186, 198, 205), (214, 223, 228), (240, 244, 246)],
    "face": [(0, 104, 120), (0, 134, 150), (0, 164, 180), (40, 196, 210), (120, 226, 234)],
    "hub": [(96, 110, 118), (128, 142, 150), (160, 172, 180), (190, 200, 206), (222, 228, 232)],
    "shaft": [(88, 98, 106), (118, 128, 136), (150, 160, 168), (186, 194, 200), (220, 226, 230)],
    "belt": [(46, 52, 58), (62, 69, 76), (80, 88, 96), (100, 109, 118), (124, 134, 144)],
    "frame": [(0, 70, 84), (0, 92, 108), (0, 116, 132), (18, 140, 156), (60, 170, 184)],
    "gland": [(0, 92, 108), (0, 118, 134), (0, 146, 162), (30, 176, 190), (110, 212, 222)],
}
ARROW = (0, 232, 240)

LIGHT = v_norm((-0.45, 0.85, 0.55))


def material_of(solid, face, p):
    m = solid.material
    if solid.name == "drum" and face in ("face", "backface"):
        r = math.hypot(p[0], p[1])
        if r > 0.90 * DRUM_R:
            return "shell", None
        # six bolt heads on the end cover
        for k in range(6):
            a = math.radians(30 + 60 * k)
            if math.hypot(p[0] - 0.66 * math.cos(a), p[1] - 0.66 * math.sin(a)) < 0.065:
                return "hub", "bolt%d" % k
        return "face", None
    if m == "belt" and face == "belttop" and solid.name == "toprun":
        # painted arrow: direction of belt travel (towards the drive drum)
        ax, az = p[0] + 1.55, p[2]
        if inside_poly(ax, az, [(-0.55, -0.16), (0.05, -0.16), (0.05, -0.42),
                                (0.6, 0.0), (0.05, 0.42), (0.05, 0.16),
                                (-0.55, 0.16)]):
            return "arrow", "arrow"
    return m, None


def camera(az_deg, el_deg):
    a = math.radians(az_deg)
    e = math.radians(el_deg)
    d = (math.sin(a) * math.cos(e), math.sin(e), math.cos(a) * math.cos(e))
    right = v_norm(v_cross((0, 1, 0), d))
    up = v_cross(d, right)
    return d, right, up


def shade(material, n):
    lam = v_dot(n, LIGHT)
    ramp = MATERIALS[material]
    if lam < -0.05:
        k = 0
    elif lam < 0.25:
        k = 1
    elif lam < 0.55:
        k = 2
    elif lam < 0.85:
        k = 3
    else:
        k = 4
    return ramp[k]


def render_scene(box):
    """Ray-cast the scene, fitted into the pixel box (x0, y0, x1, y1) of the
    logo, at SS x SS samples per pixel.  Returns the sample grids (surface
    keys, colours, depths) and their size."""
    bx0, by0, bx1, by1 = box
    d, right, up = camera(38.0, 24.0)
    solids = scene()
    # fit: project the corners of everything
    pts = []
    for s in solids:
        pts.extend(s.corners())
    us = [v_dot(p, right) for p in pts]
    vs = [v_dot(p, up) for p in pts]
    umin, umax, vmin, vmax = min(us), max(us), min(vs), max(vs)
    scale = min((bx1 - bx0) / (umax - umin), (by1 - by0) / (vmax - vmin))
    cu = (umin + umax) / 2
    cv = (vmin + vmax) / 2
    mx = (bx0 + bx1) / 2.0
    my = (by0 + by1) / 2.0
    back = v_mul(d, 50.0)
    ray = v_mul(d, -1.0)
    # screen-space bounds of every solid, to skip most of them per ray
    bounds = []
    for s in solids:
        cs = s.corners()
        su = [v_dot(p, right) for p in cs]
        sv = [v_dot(p, up) for p in cs]
        bounds.append((min(su), max(su), min(sv), max(sv)))
    W = (bx1 - bx0) * SS
    H = (by1 - by0) * SS
    keys = [[None] * W for _ in range(H)]
    cols = [[None] * W for _ in range(H)]
    depth = [[1e9] * W for _ in range(H)]
    for j in range(H):
        v = cv - ((by0 + (j + 0.5) / SS) - my) / scale
        cand_v = [i for i, b in enumerate(bounds) if b[2] - 1e-6 <= v <= b[3] + 1e-6]
        for i in range(W):
            u = cu + ((bx0 + (i + 0.5) / SS) - mx) / scale
            o = v_add(v_add(v_mul(right, u), v_mul(up, v)), back)
            best = None
            for si in cand_v:
                b = bounds[si]
                if not (b[0] - 1e-6 <= u <= b[1] + 1e-6):
                    continue
                h = solids[si].hit(o, ray)
                if h is not None and (best is None or h[0] < best[0]):
                    best = (h[0], h[1], h[2], si)
            if best is None:
                # paper; a drop shadow straight below the drum and the
                # frame (the long belt runs are left out, their shadow
                # would only smear the picture)
                t_floor = (RAIL_Y0 - o[1]) / ray[1]
                p = v_add(o, v_mul(ray, t_floor))
                sh = False
                for s in solids:
                    if s.material == "belt" and s.name != "wrap":
                        continue
                    if s.hit(v_add(p, (0, 1e-4, 0)), (0.0, 1.0, 0.0)):
                        sh = True
                        break
                keys[j][i] = ("paper", sh)
                cols[j][i] = SHADOW if sh else BG
                continue
            t, n, face, si = best
            s = solids[si]
            p = v_add(o, v_mul(ray, t))
            mat, decal = material_of(s, face, p)
            if mat == "arrow":
                c = ARROW
            else:
                c = shade(mat, n)
            grp = face
            if face in ("belttop",) or (s.material == "belt" and face == "cut"):
                grp = "belttop"
            keys[j][i] = (s.material if s.material != "belt" else "belt",
                          s.name if s.material != "belt" else "",
                          grp, decal)
            cols[j][i] = c
            depth[j][i] = t
    return keys, cols, depth, W, H


def ink_scene(keys, cols, depth, W, H):
    """Outline every boundary between different surfaces, then average the
    samples down to pixels.  Returns rows of (r, g, b) floats."""
    def same(a, b):
        if a[0] == "paper" and b[0] == "paper":
            return True
        return a == b

    ink = [[False] * W for _ in range(H)]
    for j in range(H):
        for i in range(W):
            k = keys[j][i]
            for di, dj in ((1, 0), (0, 1)):
                ii, jj = i + di, j + dj
                if ii >= W or jj >= H:
                    continue
                k2 = keys[jj][ii]
                edge = not same(k, k2)
                if not edge and k[0] != "paper":
                    edge = abs(depth[j][i] - depth[jj][ii]) > 0.25
                if edge:
                    ink[j][i] = True
                    ink[jj][ii] = True
    out = []
    for y in range(H // SS):
        row = []
        for x in range(W // SS):
            acc = [0.0, 0.0, 0.0]
            for j in range(y * SS, y * SS + SS):
                for i in range(x * SS, x * SS + SS):
                    c = INK if ink[j][i] else cols[j][i]
                    acc[0] += c[0]
                    acc[1] += c[1]
                    acc[2] += c[2]
            row.append(tuple(a / (SS * SS) for a in acc))
        out.append(row)
    return out


# --- lettering -----------------------------------------------------------
# The lettering is rasterised once with ImageMagick (draw.py --text) and kept
# as plain-text coverage masks in text_masks.txt, so that drawing the logo
# needs neither ImageMagick nor the fonts.

TEXTS = [
    # name, font (ImageMagick name), point size, text
    ("wordmark", "DejaVu-Sans-Bold", 26, "Korvel"),
    ("subtitle", "Noto-Sans-CJK-SC-Bold", 13, "\u7535\u6eda\u529f\u7387\u8ba1\u7b97"),  # 电滚功率计算
]
MASKS = os.path.join(HERE, "text_masks.txt")


def read_pgm(data):
    """Binary (P5) or plain (P2) 8-bit PGM -> (w, h, values)."""
    parts = []
    pos = 0
    magic = data[:2]
    # header: magic, width, height, maxval separated by whitespace/comments
    while len(parts) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            while data[pos:pos + 1] not in (b"\n", b""):
                pos += 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        parts.append(data[start:pos])
    w, h, mx = int(parts[1]), int(parts[2]), int(parts[3])
    if magic == b"P5":
        vals = list(data[pos + 1:pos + 1 + w * h])
    else:
        vals = [int(t) for t in data[pos:].split()][:w * h]
    return w, h, [v * 255 // mx for v in vals]


def make_text_masks():
    out = ["# Coverage masks of the logo lettering, one hex digit (0-f) per "
           "pixel.", "# Made by `python3 draw.py --text` (ImageMagick + "
           "DejaVu Sans Bold, Noto Sans CJK SC Bold).", ""]
    for name, font, size, text in TEXTS:
        with tempfile.TemporaryDirectory() as tmp:
            pgm = os.path.join(tmp, "t.pgm")
            subprocess.run(["convert", "-background", "white", "-fill", "black",
                            "-font", font, "-pointsize", str(size),
                            "label:" + text, "-trim", "+repage", "-depth", "8",
                            "pgm:" + pgm], check=True)
            with open(pgm, "rb") as f:
                w, h, vals = read_pgm(f.read())
        out.append("mask %s %d %d" % (name, w, h))
        for y in range(h):
            out.append("".join("%x" % ((255 - vals[y * w + x]) * 15 // 255 if vals[y * w + x] < 255 else 0)
                               for x in range(w)))
        out.append("")
    with open(MASKS, "w", newline="\n") as f:
        f.write("\n".join(out))


def load_text_masks():
    masks = {}
    with open(MASKS) as f:
        lines = [ln.rstrip("\n") for ln in f]
    i = 0
    while i < len(lines):
        if lines[i].startswith("mask "):
            _, name, w, h = lines[i].split()
            w, h = int(w), int(h)
            rows = [[int(ch, 16) / 15.0 for ch in lines[i + 1 + y]]
                    for y in range(h)]
            assert all(len(r) == w for r in rows)
            masks[name] = rows
            i += h + 1
        else:
            i += 1
    return masks


def blend_mask(img, mask, x0, y0, colour):
    for y, row in enumerate(mask):
        for x, a in enumerate(row):
            if a > 0:
                img[y0 + y][x0 + x] = mix(img[y0 + y][x0 + x], colour, a)


# --- colour reduction ---------------------------------------------------------

def reduce_colours(img, n):
    """Weighted k-means on the distinct colours of img (seeded with the
    most frequent ones); returns rows of '#RRGGBB'."""
    hist = {}
    for row in img:
        for c in row:
            k = tuple(int(round(v)) for v in c)
            hist[k] = hist.get(k, 0) + 1
    items = sorted(hist.items(), key=lambda kv: (-kv[1], kv[0]))
    # seeds: frequent colours that are not too close to a seed already taken
    seeds = []
    for c, _ in items:
        if all(sum((c[k] - s[k]) ** 2 for k in range(3)) > 120 for s in seeds):
            seeds.append(c)
        if len(seeds) == n:
            break
    centres = [tuple(float(v) for v in s) for s in seeds]
    for _ in range(12):
        sums = [[0.0, 0.0, 0.0, 0] for _ in centres]
        for c, w in items:
            bi = min(range(len(centres)), key=lambda i: (
                (c[0] - centres[i][0]) ** 2 + (c[1] - centres[i][1]) ** 2 +
                (c[2] - centres[i][2]) ** 2))
            sm = sums[bi]
            sm[0] += c[0] * w
            sm[1] += c[1] * w
            sm[2] += c[2] * w
            sm[3] += w
        centres = [(sm[0] / sm[3], sm[1] / sm[3], sm[2] / sm[3]) if sm[3]
                   else centres[i] for i, sm in enumerate(sums)]
    centres = [tuple(int(round(v)) for v in c) for c in centres]
    lut = {}
    for c, _ in items:
        best = min(centres, key=lambda p: (c[0] - p[0]) ** 2 +
                   (c[1] - p[1]) ** 2 + (c[2] - p[2]) ** 2)
        lut[c] = rgbhex(best)
    return [[lut[tuple(int(round(v)) for v in c)] for c in row] for row in img]


def draw_logo():
    """The logo at its full 257 x 191 pixels, of which the result panel shows only the
    top-left SHOWN_W x SHOWN_H (its inner area; the rest lies under the panel's edge). The
    drum and the lettering are drawn inside that part, centred in it; the rest is paper."""
    img = [[BG] * LOGO_W for _ in range(LOGO_H)]
    box = (8, 6, SHOWN_W - 8, 128)
    keys, cols, depth, W, H = render_scene(box)
    scene_px = ink_scene(keys, cols, depth, W, H)
    for y, row in enumerate(scene_px):
        for x, c in enumerate(row):
            img[box[1] + y][box[0] + x] = c
    masks = load_text_masks()
    word = masks["wordmark"]
    sub = masks["subtitle"]
    star_size = 20
    star = icon_grid(star_size, star_size / 2 - 0.25)  # the program's star, at letter height
    gap1, gap2 = 4, 9
    total = star_size + gap1 + len(word[0]) + gap2 + len(sub[0])
    assert total <= SHOWN_W - 8, "the lettering is wider than the part the panel shows"
    x = (SHOWN_W - total) // 2
    base = SHOWN_H - 10              # baseline of the lettering
    wy = base - len(word)
    # the star, centred on the height of the wordmark
    sy = wy + (len(word) - star_size) // 2
    starcol = {"o": hexrgb(STAR_LINE), "c": hexrgb(STAR_FILL),
               "s": hexrgb(STAR_SEAM)}
    for j, r in enumerate(star):
        for i, ch in enumerate(r):
            if ch != " ":
                img[sy + j][x + i] = starcol[ch]
    x += star_size + gap1
    blend_mask(img, word, x, wy, WORD_COLOUR)
    x += len(word[0]) + gap2
    blend_mask(img, sub, x, base - len(sub) + 1, SUB_COLOUR)
    rows = reduce_colours(img, 56)
    write_png(os.path.join(ART, "logo.png"), rows)
    return img


WORD_COLOUR = (0, 78, 94)
SUB_COLOUR = (64, 82, 90)


if __name__ == "__main__":
    if "--text" in sys.argv[1:]:
        make_text_masks()
    draw_icons()
    draw_svg()
    draw_logo()
