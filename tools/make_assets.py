#!/usr/bin/env python3
"""Generates every sample asset the app ships with or tests against.

Everything is drawn procedurally from fixed seeds and written with fixed zip
timestamps, so a rerun reproduces the committed files byte for byte. Only the
Python standard library is used so the tool runs on any build machine.

Usage: python3 tools/make_assets.py
"""

import io
import json
import math
import os
import random
import struct
import zipfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")
FIXTURES = os.path.join(ROOT, "tests", "fixtures")
PACKAGING = os.path.join(ROOT, "packaging")

# Oldest date a zip header can carry; any fixed value keeps archives stable.
ZIP_TIME = (1980, 1, 1, 0, 0, 0)
MIN_ENGINE = [1, 20, 0]
AUTHOR = "Add-on Gallery sample team"

WRITTEN = []


def out_path(*parts):
    path = os.path.join(*parts)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


def write_file(path, data):
    with open(path, "wb") as f:
        f.write(data)
    WRITTEN.append((os.path.relpath(path, ROOT), len(data)))


# ---------------------------------------------------------------- PNG writer

def _chunk(tag, data):
    body = tag + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def _up_filter(cur, prev):
    """Byte-wise (cur - prev) mod 256 for a whole row at once.

    Done with big-int lane arithmetic because a per-byte Python loop over
    megapixel screenshots is needlessly slow."""
    n = len(cur)
    if cur == prev:
        return bytes(n)
    hi = int.from_bytes(b"\x80" * n, "big")
    full = (1 << (8 * n)) - 1
    x = int.from_bytes(cur, "big")
    y = int.from_bytes(prev, "big")
    z = ((x | hi) - (y & (full ^ hi))) ^ ((x ^ (y ^ full)) & hi)
    return (z & full).to_bytes(n, "big")


def png_bytes(w, h, rgba):
    """RGBA, 8 bits per channel (colour type 6). Tries the 'none' and 'up'
    row filters for the whole image and keeps whichever deflates smaller."""
    stride = w * 4
    assert len(rgba) == stride * h
    plain = bytearray()
    upped = bytearray()
    prev = bytes(stride)
    for y in range(h):
        row = bytes(rgba[y * stride:(y + 1) * stride])
        plain += b"\x00" + row
        upped += b"\x02" + _up_filter(row, prev)
        prev = row
    a = zlib.compress(bytes(plain), 9)
    b = zlib.compress(bytes(upped), 9)
    idat = a if len(a) <= len(b) else b
    ihdr = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", ihdr) + _chunk(b"IDAT", idat) + _chunk(b"IEND", b"")


# ---------------------------------------------------------------- zip writer

def zip_bytes(entries):
    """entries: list of (archive name, bytes). Folder entries are added for
    every parent so extractors that expect them are happy; order is fixed."""
    buf = io.BytesIO()
    seen = set()
    with zipfile.ZipFile(buf, "w") as zf:
        for name, data in entries:
            parts = name.split("/")[:-1]
            for i in range(1, len(parts) + 1):
                d = "/".join(parts[:i]) + "/"
                if d in seen:
                    continue
                seen.add(d)
                zi = zipfile.ZipInfo(d, ZIP_TIME)
                zi.create_system = 3
                zi.external_attr = (0o40755 << 16) | 0x10
                zi.compress_type = zipfile.ZIP_STORED
                zf.writestr(zi, b"")
            zi = zipfile.ZipInfo(name, ZIP_TIME)
            zi.create_system = 3
            zi.external_attr = 0o644 << 16
            zi.compress_type = zipfile.ZIP_DEFLATED
            zf.writestr(zi, data, compresslevel=9)
    return buf.getvalue()


# ---------------------------------------------------------------- manifests

def pack_uuid(label):
    """Version-4 UUID drawn from a Random seeded by the label, so each uuid is
    stable on its own and adding a pack never shifts the others."""
    rng = random.Random("pack-uuid/" + label)
    b = bytearray(rng.getrandbits(8) for _ in range(16))
    b[6] = (b[6] & 0x0F) | 0x40
    b[8] = (b[8] & 0x3F) | 0x80
    h = b.hex()
    return "%s-%s-%s-%s-%s" % (h[:8], h[8:12], h[12:16], h[16:20], h[20:])


def manifest(key, name, description, module_type, version=(1, 0, 0), depends_on=()):
    doc = {
        "format_version": 2,
        "header": {
            "name": name,
            "description": description,
            "uuid": pack_uuid(key + "/header"),
            "version": list(version),
            "min_engine_version": list(MIN_ENGINE),
        },
        "modules": [
            {
                "type": module_type,
                "uuid": pack_uuid(key + "/module"),
                "version": list(version),
            }
        ],
    }
    if depends_on:
        doc["dependencies"] = [
            {"uuid": m["header"]["uuid"], "version": list(m["header"]["version"])} for m in depends_on
        ]
    doc["metadata"] = {"authors": [AUTHOR]}
    return doc


def json_bytes(doc):
    return (json.dumps(doc, indent=2, ensure_ascii=False) + "\n").encode("utf-8")


def lang_bytes(pairs):
    return "".join("%s=%s\n" % kv for kv in pairs).encode("utf-8")


# ---------------------------------------------------------------- drawing

def clamp8(v):
    return 0 if v < 0 else 255 if v > 255 else int(v)


def mix(c0, c1, t):
    return tuple(clamp8(a + (b - a) * t + 0.5) for a, b in zip(c0, c1))


def shade(c, k):
    out = tuple(clamp8(v * k + 0.5) for v in c[:3])
    return out + tuple(c[3:])


def rgba(c):
    return tuple(c) if len(c) == 4 else tuple(c) + (255,)


class Canvas:
    def __init__(self, w, h, color=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.buf = bytearray(bytes(rgba(color)) * (w * h))

    def png(self):
        return png_bytes(self.w, self.h, self.buf)

    def get(self, x, y):
        i = (y * self.w + x) * 4
        return tuple(self.buf[i:i + 4])

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            c = rgba(c)
            if c[3] == 255:
                i = (y * self.w + x) * 4
                self.buf[i:i + 4] = bytes(c)
            elif c[3]:
                self._blend(x, y, c)

    def _blend(self, x, y, c):
        i = (y * self.w + x) * 4
        b = self.buf
        a = c[3] / 255.0
        da = b[i + 3] / 255.0
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        for k in range(3):
            b[i + k] = clamp8((c[k] * a + b[i + k] * da * (1 - a)) / oa + 0.5)
        b[i + 3] = clamp8(oa * 255 + 0.5)

    def hspan(self, y, x0, x1, c):
        if y < 0 or y >= self.h:
            return
        x0 = max(0, int(x0))
        x1 = min(self.w, int(x1))
        if x0 >= x1:
            return
        c = rgba(c)
        if c[3] == 255:
            i = (y * self.w + x0) * 4
            self.buf[i:i + (x1 - x0) * 4] = bytes(c) * (x1 - x0)
        elif c[3]:
            for x in range(x0, x1):
                self._blend(x, y, c)

    def rect(self, x, y, w, h, c):
        for yy in range(max(0, int(y)), min(self.h, int(y + h))):
            self.hspan(yy, x, x + w, c)

    def frame(self, x, y, w, h, t, c):
        self.rect(x, y, w, t, c)
        self.rect(x, y + h - t, w, t, c)
        self.rect(x, y + t, t, h - 2 * t, c)
        self.rect(x + w - t, y + t, t, h - 2 * t, c)

    def polygon(self, pts, c):
        """Even-odd scanline fill sampled at pixel centres."""
        ys = [p[1] for p in pts]
        n = len(pts)
        for y in range(max(0, int(math.floor(min(ys)))), min(self.h, int(math.ceil(max(ys))) + 1)):
            sy = y + 0.5
            xs = []
            for i in range(n):
                xa, ya = pts[i]
                xb, yb = pts[(i + 1) % n]
                if (ya <= sy < yb) or (yb <= sy < ya):
                    xs.append(xa + (sy - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                self.hspan(y, math.ceil(a - 0.5), math.ceil(b - 0.5), c)

    def disc(self, cx, cy, r, c):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            dy = y + 0.5 - cy
            if abs(dy) >= r:
                continue
            dx = math.sqrt(r * r - dy * dy)
            self.hspan(y, math.ceil(cx - dx - 0.5), math.ceil(cx + dx - 0.5), c)

    def ellipse(self, cx, cy, rx, ry, c):
        for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
            dy = (y + 0.5 - cy) / ry
            if abs(dy) >= 1:
                continue
            dx = rx * math.sqrt(1 - dy * dy)
            self.hspan(y, math.ceil(cx - dx - 0.5), math.ceil(cx + dx - 0.5), c)

    def rounded_rect(self, x, y, w, h, r, c):
        for yy in range(int(y), int(y + h)):
            inset = 0
            if yy < y + r:
                d = y + r - (yy + 0.5)
                inset = r - math.sqrt(max(0.0, r * r - d * d))
            elif yy >= y + h - r:
                d = (yy + 0.5) - (y + h - r)
                inset = r - math.sqrt(max(0.0, r * r - d * d))
            self.hspan(yy, math.ceil(x + inset - 0.5), math.ceil(x + w - inset - 0.5), c)

    def vgradient(self, x, y, w, h, c0, c1, bands=0):
        for i in range(int(h)):
            t = i / max(1, h - 1)
            if bands:
                t = math.floor(t * bands) / max(1, bands - 1)
                t = min(1.0, t)
            self.hspan(int(y) + i, x, x + w, mix(rgba(c0), rgba(c1), t))

    def thick_line(self, x0, y0, x1, y1, width, c):
        dx, dy = x1 - x0, y1 - y0
        ln = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / ln * width / 2, dx / ln * width / 2
        self.polygon([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)], c)

    def blit(self, src, sx, sy, sw, sh, dx, dy, scale=1):
        """Nearest-neighbour copy with alpha-over, used for pixel-art zooms."""
        for y in range(sh):
            for x in range(sw):
                c = src.get(sx + x, sy + y)
                if c[3] == 0:
                    continue
                for yy in range(scale):
                    self.hspan(dy + y * scale + yy, dx + x * scale, dx + (x + 1) * scale, c)

    def downsample(self, f):
        """Box filter by an integer factor; gives smooth edges to icons drawn
        at a larger size."""
        out = Canvas(self.w // f, self.h // f)
        n = f * f
        for y in range(out.h):
            for x in range(out.w):
                ra = ga = ba = aa = 0
                for yy in range(y * f, y * f + f):
                    i = (yy * self.w + x * f) * 4
                    for k in range(f):
                        a = self.buf[i + 3]
                        ra += self.buf[i] * a
                        ga += self.buf[i + 1] * a
                        ba += self.buf[i + 2] * a
                        aa += a
                        i += 4
                j = (y * out.w + x) * 4
                if aa:
                    out.buf[j:j + 4] = bytes((ra // aa, ga // aa, ba // aa, aa // n))
        return out


class Lighting:
    """Night/cave look: darken everything to an ambient level, then add banded
    glows. Banding keeps areas flat so screenshots stay small."""

    HALO = 26

    def __init__(self, cv, ambient):
        self.cv = cv
        self.amb = ambient
        self.extra = {}

    def glow(self, cx, cy, r, color, strength=1.0, steps=9):
        cv = self.cv
        cr, cg, cb = (v / 255.0 for v in color[:3])
        extra = self.extra
        for y in range(max(0, int(cy - r)), min(cv.h, int(cy + r) + 1)):
            dy = y + 0.5 - cy
            rem = r * r - dy * dy
            if rem <= 0:
                continue
            dx = math.sqrt(rem)
            row = y * cv.w
            for x in range(max(0, int(cx - dx)), min(cv.w, int(cx + dx) + 1)):
                d = math.hypot(x + 0.5 - cx, dy)
                if d >= r:
                    continue
                q = math.ceil((1 - d / r) * steps) / steps
                k = strength * q * q
                e = extra.get(row + x)
                if e is None:
                    extra[row + x] = [k * cr, k * cg, k * cb]
                else:
                    e[0] += k * cr
                    e[1] += k * cg
                    e[2] += k * cb

    def apply(self):
        buf = self.cv.buf
        orig = bytes(buf)
        for ch in range(3):
            table = bytes(clamp8(v * self.amb[ch] + 0.5) for v in range(256))
            buf[ch::4] = bytes(buf[ch::4]).translate(table)
        ar, ag, ab = self.amb
        halo = self.HALO
        for i, (er, eg, eb) in self.extra.items():
            j = i * 4
            buf[j] = clamp8(orig[j] * min(1.25, ar + er) + halo * er)
            buf[j + 1] = clamp8(orig[j + 1] * min(1.25, ag + eg) + halo * eg)
            buf[j + 2] = clamp8(orig[j + 2] * min(1.25, ab + eb) + halo * eb)
        self.extra = {}


# ---------------------------------------------------------------- world pieces

BLOCK = 36
TEXEL = 6

BLOCKS = {
    "grass": (94, 157, 52),
    "dirt": (134, 96, 67),
    "stone": (125, 125, 125),
    "wall": (72, 72, 78),
    "deep": (80, 80, 92),
    "planks": (170, 133, 82),
    "log": (104, 78, 48),
    "leaves": (58, 122, 40),
    "sand": (219, 205, 150),
    "snow": (236, 242, 248),
    "ice": (150, 190, 240),
    "redrock": (128, 44, 40),
    "redwall": (76, 26, 28),
    "lava": (240, 110, 20),
    "water": (50, 90, 200),
    "roof": (120, 60, 48),
}

ORES = [(240, 200, 60), (90, 220, 230), (220, 70, 60), (80, 200, 90)]


def draw_block(cv, x, y, kind, rng):
    base = BLOCKS[kind]
    n = BLOCK // TEXEL
    for ty in range(n):
        for tx in range(n):
            k = rng.choice((0.88, 0.94, 1.0, 1.0, 1.06))
            c = base
            if kind == "grass":
                if ty >= 2 and not (ty == 2 and rng.random() < 0.5):
                    c = BLOCKS["dirt"]
            elif kind == "snow":
                if ty >= 2 and not (ty == 2 and rng.random() < 0.5):
                    c = BLOCKS["dirt"]
            elif kind == "log":
                k = 0.8 if tx in (1, 4) else 1.0
            elif kind == "planks":
                k = 0.78 if ty in (2, 5) else (0.95 if tx == (ty * 3) % n else 1.0)
            elif kind == "leaves":
                k = rng.choice((0.7, 0.85, 1.0, 1.1))
            elif kind == "lava":
                k = rng.choice((0.9, 1.0, 1.1, 1.2))
            cv.rect(x + tx * TEXEL, y + ty * TEXEL, TEXEL, TEXEL, shade(c, k))
    if kind in ("stone", "deep", "redrock") and rng.random() < 0.12:
        ore = rng.choice(ORES)
        for _ in range(4):
            tx, ty = rng.randrange(n), rng.randrange(n)
            cv.rect(x + tx * TEXEL, y + ty * TEXEL, TEXEL, TEXEL, ore)


def heights(rng, cols, base, lo, hi, rough=0.35):
    h = []
    cur = base
    for _ in range(cols):
        if rng.random() < rough:
            cur += rng.choice((-1, 1))
        cur = max(lo, min(hi, cur))
        h.append(cur)
    return h


def draw_terrain(cv, rng, tops, top_kind="grass", under="dirt", deep="stone"):
    """tops[c] = row index (from the top) of the surface block in column c."""
    rows = cv.h // BLOCK + 1
    for c, top in enumerate(tops):
        for r in range(top, rows):
            if r == top:
                kind = top_kind
            elif r <= top + 2:
                kind = under
            else:
                kind = deep
            draw_block(cv, c * BLOCK, r * BLOCK, kind, rng)


def draw_cave(cv, rng, ceil, floor, rock="stone", wall="wall"):
    rows = cv.h // BLOCK + 1
    for c in range(len(ceil)):
        for r in range(rows):
            kind = wall if ceil[c] < r < floor[c] else rock
            draw_block(cv, c * BLOCK, r * BLOCK, kind, rng)


def draw_tree(cv, rng, col, top):
    for i in range(1, 5):
        draw_block(cv, col * BLOCK, (top - i) * BLOCK, "log", rng)
    for dr in range(-2, 1):
        span = 1 if dr == -2 else 2
        for dc in range(-span, span + 1):
            if dr == 0 and dc == 0:
                continue
            draw_block(cv, (col + dc) * BLOCK, (top - 5 + dr) * BLOCK, "leaves", rng)
    draw_block(cv, col * BLOCK, (top - 5) * BLOCK, "leaves", rng)


def draw_house(cv, rng, col, top, width=5, height=3, lit=True):
    x0 = col * BLOCK
    for dc in range(width):
        for dr in range(1, height + 1):
            kind = "log" if dc in (0, width - 1) else "planks"
            draw_block(cv, (col + dc) * BLOCK, (top - dr) * BLOCK, kind, rng)
    yroof = (top - height) * BLOCK
    cv.polygon([(x0 - 14, yroof), (x0 + width * BLOCK + 14, yroof),
                (x0 + width * BLOCK / 2, yroof - width * BLOCK * 0.45)], BLOCKS["roof"])
    cv.polygon([(x0 - 14, yroof), (x0 + width * BLOCK + 14, yroof),
                (x0 + width * BLOCK + 6, yroof + 8), (x0 - 6, yroof + 8)], shade(BLOCKS["roof"], 0.7))
    door_x = x0 + (width // 2) * BLOCK + 4
    cv.rect(door_x, (top - 2) * BLOCK, BLOCK - 8, 2 * BLOCK, (88, 58, 34))
    cv.rect(door_x + BLOCK - 16, (top - 1) * BLOCK - 4, 4, 4, (210, 180, 90))
    windows = []
    for dc in (1, width - 2):
        if dc == width // 2:
            continue
        wx, wy = x0 + dc * BLOCK + 6, (top - 2) * BLOCK + 6
        windows.append((wx, wy))
    return windows


def draw_window(cv, wx, wy, lit):
    glass = (255, 214, 120) if lit else (120, 170, 220)
    cv.rect(wx, wy, BLOCK - 12, BLOCK - 12, glass)
    cv.rect(wx + (BLOCK - 12) // 2 - 1, wy, 3, BLOCK - 12, (90, 62, 36))
    cv.rect(wx, wy + (BLOCK - 12) // 2 - 1, BLOCK - 12, 3, (90, 62, 36))


def draw_sky(cv, top, bottom, horizon=None):
    cv.vgradient(0, 0, cv.w, horizon or cv.h, top, bottom, bands=24)
    # Terrain columns may start a little below the horizon: the haze goes on
    # down to them, or the picture shows through there (a dark band on screen).
    if horizon and horizon < cv.h:
        cv.rect(0, horizon, cv.w, cv.h - horizon, bottom)


def draw_stars(cv, rng, count, ymax):
    for _ in range(count):
        x, y = rng.randrange(cv.w), rng.randrange(ymax)
        s = rng.choice((2, 2, 3))
        cv.rect(x, y, s, s, (230, 230, 255))


def draw_moon(cv, x, y, s=44):
    cv.rect(x, y, s, s, (232, 236, 220))
    cv.rect(x + 8, y + 10, 10, 10, (200, 204, 190))
    cv.rect(x + 26, y + 24, 8, 8, (200, 204, 190))


def draw_sun(cv, x, y, s=56):
    cv.rect(x - 6, y - 6, s + 12, s + 12, (255, 236, 160))
    cv.rect(x, y, s, s, (255, 250, 210))


def flame(cv, cx, cy, s=1.0):
    """Torch flame; drawn after lighting so it stays bright."""
    cv.polygon([(cx, cy - 26 * s), (cx + 11 * s, cy - 4 * s), (cx + 7 * s, cy + 8 * s),
                (cx - 7 * s, cy + 8 * s), (cx - 11 * s, cy - 4 * s)], (255, 140, 30))
    cv.polygon([(cx, cy - 15 * s), (cx + 6 * s, cy), (cx + 3 * s, cy + 6 * s),
                (cx - 3 * s, cy + 6 * s), (cx - 6 * s, cy)], (255, 230, 120))


def wall_torch(cv, x, y, s=1.0):
    cv.thick_line(x, y + 30 * s, x + 6 * s, y, 7 * s, (110, 76, 40))
    return (x + 6 * s, y - 4 * s)


def hand_arm(cv, x, y, skin=(214, 170, 130), sleeve=(60, 120, 170)):
    """First-person forearm reaching up from the bottom edge to (x, y)."""
    bx = x + 110
    cv.polygon([(x - 28, y + 8), (x + 36, y - 8), (bx + 70, cv.h + 2), (bx - 10, cv.h + 2)], skin)
    cv.polygon([(x - 34 + 70, y + 110), (x + 36 + 60, y + 92), (bx + 70, cv.h + 2), (bx - 10, cv.h + 2)], sleeve)
    cv.polygon([(x - 28, y + 8), (x - 4, y + 2), (bx + 12, cv.h + 2), (bx - 10, cv.h + 2)], shade(skin, 0.85))


def held_torch(cv, x, y):
    """Torch gripped in the hand at (x, y); returns the flame centre."""
    cv.thick_line(x + 6, y + 30, x - 22, y - 90, 18, (116, 80, 44))
    cv.thick_line(x + 2, y + 30, x - 26, y - 90, 6, (90, 60, 32))
    hand_arm(cv, x, y)
    return (x - 24, y - 104)


def held_lantern(cv, x, y, glass=(255, 210, 110)):
    cv.rect(x - 6, y - 96, 12, 16, (60, 60, 66))
    cv.rect(x - 26, y - 80, 52, 10, (60, 60, 66))
    cv.rect(x - 22, y - 70, 44, 50, glass)
    for bx in (-22, -4, 14):
        cv.rect(x + bx, y - 70, 8, 50, (60, 60, 66))
    cv.rect(x - 26, y - 20, 52, 10, (60, 60, 66))
    hand_arm(cv, x + 10, y + 10, sleeve=(150, 70, 60))
    return (x, y - 45)


def crystal(cv, cx, cy, s, color):
    cv.polygon([(cx, cy - 2 * s), (cx + s, cy), (cx, cy + 2 * s), (cx - s, cy)], color)
    cv.polygon([(cx, cy - 2 * s), (cx + s, cy), (cx, cy)], shade(color, 1.25))
    cv.polygon([(cx, cy + 2 * s), (cx - s, cy), (cx, cy)], shade(color, 0.7))


def shield_shape(cx, top, w, h):
    return [(cx - w / 2, top), (cx + w / 2, top), (cx + w / 2, top + h * 0.55),
            (cx + w * 0.28, top + h * 0.85), (cx, top + h), (cx - w * 0.28, top + h * 0.85),
            (cx - w / 2, top + h * 0.55)]


def draw_shield(cv, cx, top, w, h, body=(70, 60, 110), rim=(180, 180, 196)):
    cv.polygon(shield_shape(cx, top, w, h), rim)
    m = w * 0.08
    cv.polygon(shield_shape(cx, top + m, w - 2 * m, h - 2.2 * m), body)


def shield_emblem(cv, cx, cy, s, color=(120, 255, 230)):
    """Glowing rune on the shield face; drawn after lighting."""
    cv.polygon([(cx, cy - s), (cx + s * 0.6, cy), (cx, cy + s), (cx - s * 0.6, cy)], color)
    cv.polygon([(cx, cy - s * 0.55), (cx + s * 0.3, cy), (cx, cy + s * 0.55), (cx - s * 0.3, cy)],
               (240, 255, 250))


def hotbar(cv, selected, icons=()):
    slot, n = 44, 9
    x0 = (cv.w - slot * n) // 2
    y0 = cv.h - slot - 8
    cv.rect(x0 - 3, y0 - 3, slot * n + 6, slot + 6, (20, 20, 20, 150))
    for i in range(n):
        cv.frame(x0 + i * slot, y0, slot, slot, 2, (140, 140, 140, 200))
    for i, color in icons:
        crystal(cv, x0 + i * slot + slot // 2, y0 + slot // 2, 8, color)
    cv.frame(x0 + selected * slot - 3, y0 - 3, slot + 6, slot + 6, 3, (240, 240, 240))
    cx, cy = cv.w // 2, cv.h // 2
    cv.rect(cx - 9, cy - 1, 18, 3, (235, 235, 235, 200))
    cv.rect(cx - 1, cy - 9, 3, 18, (235, 235, 235, 200))


# ---------------------------------------------------------------- screenshots

SHOT_W, SHOT_H = 960, 540
COLS = SHOT_W // BLOCK + 1
TORCH_LIGHT = (255, 190, 110)


def shot_torch_night(rng):
    cv = Canvas(SHOT_W, SHOT_H)
    draw_sky(cv, (10, 14, 40), (40, 52, 96), 420)
    draw_stars(cv, rng, 70, 260)
    draw_moon(cv, 330, 40)
    tops = heights(rng, COLS, 10, 8, 12)
    draw_terrain(cv, rng, tops)
    draw_tree(cv, rng, 4, tops[4])
    draw_tree(cv, rng, 15, tops[15])
    fx, fy = held_torch(cv, 700, 420)
    light = Lighting(cv, (0.3, 0.33, 0.5))
    light.glow(fx, fy, 330, TORCH_LIGHT, 1.1)
    light.apply()
    flame(cv, fx, fy)
    hotbar(cv, 2)
    return cv


def shot_torch_cave(rng):
    cv = Canvas(SHOT_W, SHOT_H)
    ceil = heights(rng, COLS, 3, 1, 5, 0.5)
    floor = heights(rng, COLS, 11, 9, 13, 0.5)
    draw_cave(cv, rng, ceil, floor)
    fx, fy = held_torch(cv, 640, 430)
    light = Lighting(cv, (0.1, 0.1, 0.13))
    light.glow(fx, fy, 380, TORCH_LIGHT, 1.25)
    light.apply()
    flame(cv, fx, fy)
    hotbar(cv, 0)
    return cv


def shot_torch_village(rng):
    cv = Canvas(SHOT_W, SHOT_H)
    draw_sky(cv, (64, 44, 110), (240, 140, 90), 400)
    draw_sun(cv, 860, 120, 48)
    tops = [11] * COLS
    draw_terrain(cv, rng, tops)
    wins = draw_house(cv, rng, 2, 11, 5, 3) + draw_house(cv, rng, 12, 11, 6, 4)
    draw_tree(cv, rng, 9, 11)
    torches = [wall_torch(cv, 2 * BLOCK - 18, 8 * BLOCK + 10), wall_torch(cv, 18 * BLOCK + 8, 7 * BLOCK + 10)]
    fx, fy = held_torch(cv, 780, 440)
    light = Lighting(cv, (0.62, 0.5, 0.58))
    for tx, ty in torches:
        light.glow(tx, ty, 140, TORCH_LIGHT, 0.5)
    for wx, wy in wins:
        light.glow(wx + 12, wy + 12, 70, (255, 210, 120), 0.4, 5)
    light.glow(fx, fy, 260, TORCH_LIGHT, 0.6)
    light.apply()
    for wx, wy in wins:
        draw_window(cv, wx, wy, True)
    for tx, ty in torches:
        flame(cv, tx, ty, 0.6)
    flame(cv, fx, fy)
    hotbar(cv, 4)
    return cv


def shot_dyn_forest(rng):
    cv = Canvas(SHOT_W, SHOT_H)
    draw_sky(cv, (6, 10, 30), (26, 40, 70), 400)
    draw_stars(cv, rng, 50, 200)
    tops = heights(rng, COLS, 10, 9, 11)
    draw_terrain(cv, rng, tops)
    for col in (1, 6, 11, 20, 25):
        draw_tree(cv, rng, col, tops[col])
    lx, ly = held_lantern(cv, 720, 430)
    light = Lighting(cv, (0.22, 0.25, 0.38))
    light.glow(lx, ly, 360, (255, 220, 120), 1.2)
    light.apply()
    cv.rect(lx - 14, ly - 25, 28, 50, (255, 236, 170))
    hotbar(cv, 1, [(1, (255, 210, 90)), (3, (255, 80, 70)), (5, (90, 255, 120))])
    return cv


def shot_dyn_cave_items(rng):
    cv = Canvas(SHOT_W, SHOT_H)
    ceil = [2] * COLS
    floor = heights(rng, COLS, 11, 11, 12, 0.2)
    draw_cave(cv, rng, ceil, floor, "deep", "wall")
    items = [(220, (255, 70, 60)), (480, (80, 255, 110)), (740, (90, 140, 255))]
    spots = []
    for x, color in items:
        col = x // BLOCK
        y = floor[col] * BLOCK - 26
        spots.append((x, y, color))
    light = Lighting(cv, (0.08, 0.08, 0.1))
    for x, y, color in spots:
        light.glow(x, y, 240, color, 1.4)
    light.apply()
    for x, y, color in spots:
        crystal(cv, x, y, 12, color)
    hotbar(cv, 6, [(0, (255, 70, 60)), (1, (80, 255, 110)), (2, (90, 140, 255))])
    return cv


def shot_dyn_lake(rng):
    cv = Canvas(SHOT_W, SHOT_H)
    draw_sky(cv, (14, 18, 46), (60, 50, 100), 360)
    draw_stars(cv, rng, 60, 220)
    draw_moon(cv, 760, 50, 40)
    tops = [10] * COLS
    for c in range(6, 19):
        tops[c] = 12
    draw_terrain(cv, rng, tops, "sand", "sand", "stone")
    for c in range(6, 19):
        for r in (10, 11):
            cv.rect(c * BLOCK, r * BLOCK + (8 if r == 10 else 0), BLOCK, BLOCK - (8 if r == 10 else 0), (40, 80, 190, 190))
    draw_tree(cv, rng, 2, 10)
    draw_tree(cv, rng, 23, 10)
    fx, fy = held_lantern(cv, 420, 440, (120, 240, 255))
    light = Lighting(cv, (0.25, 0.28, 0.45))
    light.glow(fx, fy, 330, (110, 230, 255), 1.2)
    light.apply()
    cv.rect(fx - 14, fy - 25, 28, 50, (200, 250, 255))
    hotbar(cv, 3, [(3, (110, 230, 255)), (4, (255, 210, 90))])
    return cv


SHIELD_LIGHT = (110, 255, 220)


def held_shield(cv, cx=230, top=270):
    draw_shield(cv, cx, top, 260, 330)
    return (cx, top + 140)


def shot_shield_cave(rng):
    cv = Canvas(SHOT_W, SHOT_H)
    ceil = heights(rng, COLS, 2, 1, 4, 0.5)
    floor = heights(rng, COLS, 11, 10, 13, 0.5)
    draw_cave(cv, rng, ceil, floor, "deep")
    ex, ey = held_shield(cv)
    light = Lighting(cv, (0.09, 0.09, 0.12))
    light.glow(ex, ey, 400, SHIELD_LIGHT, 1.2)
    light.apply()
    shield_emblem(cv, ex, ey, 60)
    hotbar(cv, 8)
    return cv


def shot_shield_snow(rng):
    cv = Canvas(SHOT_W, SHOT_H)
    draw_sky(cv, (8, 12, 34), (50, 70, 120), 400)
    draw_stars(cv, rng, 80, 260)
    tops = heights(rng, COLS, 10, 8, 12)
    draw_terrain(cv, rng, tops, "snow", "dirt", "stone")
    for col in (8, 19):
        draw_tree(cv, rng, col, tops[col])
    ex, ey = held_shield(cv, 250, 290)
    light = Lighting(cv, (0.28, 0.32, 0.5))
    light.glow(ex, ey, 360, (170, 150, 255), 1.1)
    light.apply()
    shield_emblem(cv, ex, ey, 56, (190, 170, 255))
    for _ in range(90):
        cv.rect(rng.randrange(SHOT_W), rng.randrange(SHOT_H - 60), 4, 4, (240, 244, 255))
    hotbar(cv, 8)
    return cv


def shot_shield_redrock(rng):
    cv = Canvas(SHOT_W, SHOT_H)
    ceil = heights(rng, COLS, 3, 1, 5, 0.5)
    floor = [12] * COLS
    draw_cave(cv, rng, ceil, floor, "redrock", "redwall")
    lava = []
    for c in range(12, 22):
        draw_block(cv, c * BLOCK, 12 * BLOCK, "lava", rng)
        lava.append((c * BLOCK + BLOCK // 2, 12 * BLOCK + 10))
    ex, ey = held_shield(cv, 240, 280)
    light = Lighting(cv, (0.16, 0.1, 0.1))
    for x, y in lava[::3]:
        light.glow(x, y, 160, (255, 130, 40), 0.6, 6)
    light.glow(ex, ey, 330, SHIELD_LIGHT, 1.1)
    light.apply()
    for c in range(12, 22):
        draw_block(cv, c * BLOCK, 12 * BLOCK, "lava", rng)
    shield_emblem(cv, ex, ey, 60)
    hotbar(cv, 8)
    return cv


SHOTS = {
    1: (shot_torch_night, shot_torch_cave, shot_torch_village),
    2: (shot_dyn_forest, shot_dyn_cave_items, shot_dyn_lake),
    3: (shot_shield_cave, shot_shield_snow, shot_shield_redrock),
}


# ---------------------------------------------------------------- pack art and icons

def art_torch(w, h, rng):
    cv = Canvas(w, h)
    cv.vgradient(0, 0, w, h, (40, 24, 60), (150, 70, 60), bands=16)
    s = w / 512.0
    cx, cy = w * 0.5, h * 0.46
    cv.thick_line(cx + 50 * s, cy + 150 * s, cx, cy, 30 * s, (116, 80, 44))
    cv.thick_line(cx + 44 * s, cy + 150 * s, cx - 6 * s, cy, 10 * s, (90, 60, 32))
    light = Lighting(cv, (0.7, 0.6, 0.6))
    light.glow(cx, cy - 10 * s, 260 * s, TORCH_LIGHT, 1.0, 8)
    light.apply()
    flame(cv, cx - 2 * s, cy - 14 * s, 1.9 * s)
    return cv


def art_dynamic(w, h, rng):
    cv = Canvas(w, h, (18, 18, 30))
    s = w / 512.0
    for c in range(w // 32 + 1):
        draw_small_block(cv, c * 32 * s, h - 32 * s, 32 * s, (90, 90, 100))
    spots = [(0.25, (255, 70, 60)), (0.5, (80, 255, 110)), (0.75, (90, 140, 255))]
    light = Lighting(cv, (0.35, 0.35, 0.4))
    for fx, color in spots:
        light.glow(w * fx, h * 0.5, 170 * s, color, 1.3, 8)
    light.apply()
    for fx, color in spots:
        crystal(cv, w * fx, h * 0.5, 26 * s, color)
    return cv


def art_shield(w, h, rng):
    cv = Canvas(w, h)
    cv.vgradient(0, 0, w, h, (14, 20, 40), (40, 30, 80), bands=16)
    s = h / 288.0
    cx, top = w / 2, h * 0.1
    draw_shield(cv, cx, top, 170 * s, 220 * s)
    light = Lighting(cv, (0.6, 0.6, 0.7))
    light.glow(cx, top + 95 * s, 230 * s, SHIELD_LIGHT, 1.0, 8)
    light.apply()
    shield_emblem(cv, cx, top + 95 * s, 46 * s)
    return cv


def art_furniture(w, h, rng):
    cv = Canvas(w, h)
    cv.vgradient(0, 0, w, h, (230, 214, 190), (196, 170, 140), bands=12)
    s = w / 128.0
    wood = (150, 100, 58)
    # chair
    cv.rect(20 * s, 40 * s, 8 * s, 60 * s, wood)
    cv.rect(20 * s, 66 * s, 36 * s, 8 * s, shade(wood, 1.15))
    cv.rect(48 * s, 66 * s, 8 * s, 34 * s, wood)
    # table
    cv.rect(64 * s, 58 * s, 50 * s, 8 * s, shade(wood, 1.15))
    cv.rect(68 * s, 66 * s, 7 * s, 34 * s, wood)
    cv.rect(103 * s, 66 * s, 7 * s, 34 * s, wood)
    # lamp on the table
    cv.rect(86 * s, 42 * s, 6 * s, 16 * s, (70, 70, 70))
    cv.polygon([(78 * s, 42 * s), (100 * s, 42 * s), (95 * s, 28 * s), (83 * s, 28 * s)], (250, 220, 140))
    cv.rect(0, 100 * s, w, 28 * s, (120, 84, 56))
    return cv


def draw_small_block(cv, x, y, size, color):
    cv.rect(x, y, size, size, color)
    cv.frame(int(x), int(y), int(size), int(size), max(1, int(size / 12)), shade(color, 0.75))


ART = {1: art_torch, 2: art_dynamic, 3: art_shield}


def icon_from(art_fn, rng, size=128):
    return art_fn(size, size, rng)


# ---------------------------------------------------------------- pack textures (16 px pixel art)

def tex_from_rows(rows, palette):
    h, w = len(rows), len(rows[0])
    cv = Canvas(w, h)
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch != ".":
                cv.put(x, y, palette[ch])
    return cv


TORCH_TEX = [
    "................",
    "................",
    ".......yy.......",
    "......yWWy......",
    "......oWWo......",
    "......oyyo......",
    ".......bb.......",
    ".......bd.......",
    ".......bd.......",
    ".......bd.......",
    ".......bd.......",
    ".......bd.......",
    ".......bd.......",
    ".......bd.......",
    ".......bd.......",
    "................",
]
TORCH_PAL = {"y": (255, 200, 60), "W": (255, 250, 210), "o": (240, 120, 30),
             "b": (130, 92, 50), "d": (92, 64, 34)}

LANTERN_TEX = [
    "................",
    ".......kk.......",
    "......k..k......",
    ".......kk.......",
    ".....kkkkkk.....",
    ".....kyWWyk.....",
    ".....kyWWyk.....",
    ".....kyyyyk.....",
    ".....kyyyyk.....",
    ".....kkkkkk.....",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
]
LANTERN_PAL = {"k": (60, 60, 70), "y": (255, 200, 90), "W": (255, 245, 200)}

CRYSTAL_TEX = [
    "................",
    ".......c........",
    "......cLc.......",
    ".....cLLcc......",
    ".....cLccc......",
    "....cLcccdc.....",
    "....cccccdc.....",
    "....ccccddc.....",
    ".....cccdc......",
    ".....ccddc......",
    "......cdc.......",
    ".......c........",
    "................",
    "................",
    "................",
    "................",
]


def crystal_tex(color):
    return tex_from_rows(CRYSTAL_TEX, {"c": color, "L": shade(color, 1.35), "d": shade(color, 0.65)})


def shield_tex(size=64):
    cv = Canvas(size, size)
    draw_shield(cv, size / 2, 2, size - 10, size - 4)
    shield_emblem(cv, size / 2, size * 0.45, size * 0.2)
    return cv


def furniture_tex(kind, rng):
    cv = Canvas(16, 16)
    wood = (150, 100, 58)
    if kind == "chair":
        cv.rect(3, 1, 2, 14, wood)
        cv.rect(3, 8, 10, 2, shade(wood, 1.2))
        cv.rect(11, 8, 2, 7, wood)
    elif kind == "table":
        cv.rect(1, 5, 14, 2, shade(wood, 1.2))
        cv.rect(2, 7, 2, 8, wood)
        cv.rect(12, 7, 2, 8, wood)
    else:
        cv.rect(7, 7, 2, 7, (70, 70, 70))
        cv.rect(5, 14, 6, 1, (70, 70, 70))
        cv.polygon([(4, 7), (12, 7), (10, 2), (6, 2)], (250, 220, 140))
    return cv


def item_texture_json(rp_name, names):
    return json_bytes({
        "resource_pack_name": rp_name,
        "texture_name": "atlas.items",
        "texture_data": {n: {"textures": p} for n, p in names},
    })


# ---------------------------------------------------------------- archives

def build_realistic_torch(rng):
    rp = manifest("realistic_torch/rp", "Realistic Torch Resources",
                  "Textures for a torch you can hold in your hand.", "resources")
    bp = manifest("realistic_torch/bp", "Realistic Torch",
                  "Hold a torch in your hand and it lights up the world around you.", "data",
                  depends_on=[rp])
    icon = icon_from(art_torch, rng).png()
    R, B = "RealisticTorch_RP/", "RealisticTorch_BP/"
    item = {
        "format_version": "1.20.0",
        "item": {
            "description": {"identifier": "rtorch:held_torch", "category": "equipment"},
            "components": {
                "display_name": "item.rtorch:held_torch.name",
                "icon": "rtorch_held_torch",
                "hand_equipped": True,
                "max_stack_size": 64,
                "light_emission": 14,
                "offhand": True,
            },
        },
    }
    return [
        (R + "manifest.json", json_bytes(rp)),
        (R + "pack_icon.png", icon),
        (R + "textures/items/held_torch.png", tex_from_rows(TORCH_TEX, TORCH_PAL).png()),
        (R + "textures/item_texture.json",
         item_texture_json("Realistic Torch", [("rtorch_held_torch", "textures/items/held_torch")])),
        (R + "texts/en_US.lang", lang_bytes([
            ("pack.name", "Realistic Torch Resources"),
            ("pack.description", "Textures for a torch you can hold in your hand."),
            ("item.rtorch:held_torch.name", "Hand Torch"),
        ])),
        (B + "manifest.json", json_bytes(bp)),
        (B + "pack_icon.png", icon),
        (B + "items/held_torch.json", json_bytes(item)),
        (B + "texts/en_US.lang", lang_bytes([
            ("pack.name", "Realistic Torch"),
            ("pack.description", "Hold a torch in your hand and it lights up the world around you."),
        ])),
    ]


DYN_COLOURS = [("red", (255, 70, 60)), ("green", (80, 255, 110)), ("blue", (90, 140, 255))]


def build_dynamic_lighting(rng):
    rp = manifest("dynamic_lighting/rp", "Dynamic Lighting Resources",
                  "Glow textures for items that shine while held.", "resources")
    bp = manifest("dynamic_lighting/bp", "Dynamic Lighting",
                  "Torches, lanterns and crystals light up the area around you while you hold them, each in its own colour.",
                  "data", depends_on=[rp])
    icon = icon_from(art_dynamic, rng).png()
    R, B = "DynamicLighting_RP/", "DynamicLighting_BP/"
    lights = {
        "format_version": "1.20.0",
        "held_lights": [
            {"item": "torch", "level": 14, "color": "#ffbe6e"},
            {"item": "lantern", "level": 15, "color": "#ffdc78"},
        ] + [
            {"item": "dynlight:%s_crystal" % n, "level": 12, "color": "#%02x%02x%02x" % c}
            for n, c in DYN_COLOURS
        ],
    }
    entity = {
        "format_version": "1.20.0",
        "entity": {
            "description": {"identifier": "dynlight:light_carrier", "is_spawnable": False,
                            "is_summonable": True},
            "components": {"collision_box": {"width": 0, "height": 0},
                           "physics": {"has_gravity": False}, "light_emission": 15,
                           "follows_holder": True},
        },
    }
    entries = [
        (R + "manifest.json", json_bytes(rp)),
        (R + "pack_icon.png", icon),
        (R + "textures/items/lantern_glow.png", tex_from_rows(LANTERN_TEX, LANTERN_PAL).png()),
    ]
    for n, c in DYN_COLOURS:
        entries.append((R + "textures/items/%s_crystal.png" % n, crystal_tex(c).png()))
    entries += [
        (R + "textures/item_texture.json", item_texture_json(
            "Dynamic Lighting",
            [("dynlight_lantern_glow", "textures/items/lantern_glow")] +
            [("dynlight_%s_crystal" % n, "textures/items/%s_crystal" % n) for n, _ in DYN_COLOURS])),
        (R + "texts/en_US.lang", lang_bytes(
            [("pack.name", "Dynamic Lighting Resources"),
             ("pack.description", "Glow textures for items that shine while held.")] +
            [("item.dynlight:%s_crystal.name" % n, "%s Light Crystal" % n.capitalize()) for n, _ in DYN_COLOURS])),
        (B + "manifest.json", json_bytes(bp)),
        (B + "pack_icon.png", icon),
        (B + "lights/held_lights.json", json_bytes(lights)),
        (B + "entities/light_carrier.json", json_bytes(entity)),
        (B + "texts/en_US.lang", lang_bytes([
            ("pack.name", "Dynamic Lighting"),
            ("pack.description", "Held items light up the area around you, each in its own colour."),
        ])),
    ]
    return entries


def build_vildia(rng):
    rp = manifest("vildia/rp", "Vildia Shield",
                  "A shield with a glowing rune that lights your way in dark caves.", "resources")
    R = "Vildia/"
    return [
        (R + "manifest.json", json_bytes(rp)),
        (R + "pack_icon.png", icon_from(art_shield, rng).png()),
        (R + "textures/items/vildia_shield.png", shield_tex().png()),
        (R + "textures/item_texture.json",
         item_texture_json("Vildia Shield", [("vildia_shield", "textures/items/vildia_shield")])),
        (R + "texts/en_US.lang", lang_bytes([
            ("pack.name", "Vildia Shield"),
            ("pack.description", "A shield with a glowing rune that lights your way in dark caves."),
            ("item.vildia:shield.name", "Vildia Shield"),
        ])),
    ]


def build_furniture(rng):
    rp = manifest("furniture/rp", "Simple Furniture", "A chair, a table and a lamp for your home.", "resources")
    R = "SimpleFurniture/"
    entries = [
        (R + "manifest.json", json_bytes(rp)),
        (R + "pack_icon.png", art_furniture(128, 128, rng).png()),
    ]
    for kind in ("chair", "table", "lamp"):
        entries.append((R + "textures/blocks/furn_%s.png" % kind, furniture_tex(kind, rng).png()))
    entries.append((R + "texts/en_US.lang", lang_bytes([
        ("pack.name", "Simple Furniture"),
        ("pack.description", "A chair, a table and a lamp for your home."),
        ("tile.furn:chair.name", "Chair"),
        ("tile.furn:table.name", "Table"),
        ("tile.furn:lamp.name", "Lamp"),
    ])))
    return entries


# ---------------------------------------------------------------- skins

# Box-unwrap offsets on the 64x64 sheet: (u, v, width, height, depth).
SKIN_PARTS = {
    "head": (0, 0, 8, 8, 8), "hat": (32, 0, 8, 8, 8),
    "body": (16, 16, 8, 12, 4), "jacket": (16, 32, 8, 12, 4),
    "rarm": (40, 16, 4, 12, 4), "rsleeve": (40, 32, 4, 12, 4),
    "larm": (32, 48, 4, 12, 4), "lsleeve": (48, 48, 4, 12, 4),
    "rleg": (0, 16, 4, 12, 4), "rpants": (0, 32, 4, 12, 4),
    "lleg": (16, 48, 4, 12, 4), "lpants": (0, 48, 4, 12, 4),
}


def faces(part):
    """Rectangles (x, y, w, h) of each face of a part on the sheet."""
    u, v, w, h, d = SKIN_PARTS[part]
    return {
        "top": (u + d, v, w, d), "bottom": (u + d + w, v, w, d),
        "right": (u, v + d, d, h), "front": (u + d, v + d, w, h),
        "left": (u + d + w, v + d, d, h), "back": (u + 2 * d + w, v + d, w, h),
    }


def paint_part(cv, rng, part, fn):
    """fn(face, x, y, w, h) -> colour, or None to leave the pixel transparent."""
    for face, (x, y, w, h) in faces(part).items():
        for yy in range(h):
            for xx in range(w):
                c = fn(face, xx, yy, w, h)
                if c is not None:
                    cv.put(x + xx, y + yy, shade(c, 1 + rng.uniform(-9, 9) / 255.0))


SKINS = [
    dict(skin=(226, 180, 140), hair=(40, 36, 40), eye=(120, 80, 40), shirt=(236, 120, 40),
         accent=(250, 230, 180), pants=(110, 112, 120), shoes=(60, 40, 30), sleeves="short", style="plain"),
    dict(skin=(140, 96, 66), hair=(30, 24, 22), eye=(70, 50, 30), shirt=(190, 44, 48),
         accent=(250, 250, 250), pants=(34, 34, 40), shoes=(230, 230, 230), sleeves="long", style="hood"),
    dict(skin=(240, 200, 170), hair=(236, 204, 110), eye=(70, 150, 90), shirt=(130, 70, 170),
         accent=(250, 200, 230), pants=(90, 50, 120), shoes=(60, 40, 50), sleeves="short", style="long_hair"),
    dict(skin=(150, 156, 166), hair=(100, 106, 116), eye=(90, 240, 255), shirt=(120, 126, 136),
         accent=(250, 140, 40), pants=(90, 96, 106), shoes=(50, 54, 60), sleeves="long", style="robot"),
    dict(skin=(232, 186, 150), hair=(196, 90, 40), eye=(40, 120, 60), shirt=(240, 200, 60),
         accent=(60, 120, 70), pants=(60, 110, 60), shoes=(90, 60, 40), sleeves="short", style="jacket"),
]


def make_skin(p, rng):
    cv = Canvas(64, 64)
    style = p["style"]

    def head(face, x, y, w, h):
        if face == "top":
            return p["hair"]
        if face == "bottom":
            return p["skin"]
        if face == "back":
            return p["hair"] if y < (8 if style == "long_hair" else 6) else p["skin"]
        if face in ("left", "right"):
            if style == "long_hair":
                return p["hair"]
            return p["hair"] if y < 3 or (y < 5 and (x < 3 if face == "right" else x > 4)) else p["skin"]
        # front: hair line, eyes, mouth
        if y < 2 or (y == 2 and x in (0, 7)):
            return p["hair"]
        if style == "long_hair" and x in (0, 7):
            return p["hair"]
        if y == 4 and x in (1, 6):
            return (245, 245, 245)
        if y == 4 and x in (2, 5):
            return p["eye"]
        if y == 6 and x in (3, 4):
            return shade(p["skin"], 0.6)
        if style == "robot" and y == 7:
            return p["accent"]
        return p["skin"]

    def body(face, x, y, w, h):
        if face == "front" and style == "plain" and 3 <= x <= 4 and 2 <= y <= 5:
            return p["accent"]
        if face == "front" and style == "robot" and 2 <= x <= 5 and 3 <= y <= 6:
            return p["accent"] if (x + y) % 2 else p["eye"]
        if face == "front" and style == "hood" and y == 10:
            return shade(p["shirt"], 0.7)
        if y >= h - 1 and face != "top":
            return shade(p["pants"], 0.8)
        return p["shirt"]

    def arm(face, x, y, w, h):
        if face == "bottom" or (face != "top" and y >= 10):
            return p["skin"]
        if face == "top":
            return p["shirt"]
        if p["sleeves"] == "short" and y >= 4:
            return p["skin"]
        if style == "robot" and y == 6:
            return p["accent"]
        return p["shirt"]

    def leg(face, x, y, w, h):
        if face == "bottom" or (face != "top" and y >= 9):
            return p["shoes"]
        return p["pants"]

    paint_part(cv, rng, "head", head)
    paint_part(cv, rng, "body", body)
    for part in ("rarm", "larm"):
        paint_part(cv, rng, part, arm)
    for part in ("rleg", "lleg"):
        paint_part(cv, rng, part, leg)

    if style == "hood":
        hood = shade(p["shirt"], 0.85)

        def hat(face, x, y, w, h):
            if face == "front":
                return hood if (y == 0 or x == 0 or x == 7) else None
            if face == "bottom":
                return None
            return hood

        paint_part(cv, rng, "hat", hat)
    elif style == "jacket":
        def glasses(face, x, y, w, h):
            if face == "front" and y == 4 and x not in (3, 4):
                return (30, 30, 30)
            if face == "front" and y == 3 and x in (0, 1, 2, 5, 6, 7):
                return (30, 30, 30)
            return None

        def jacket(face, x, y, w, h):
            if face == "front":
                return p["accent"] if x in (0, 1, 6, 7) and y < 11 else None
            if face in ("left", "right", "back") and y < 11:
                return p["accent"]
            if face == "top":
                return p["accent"]
            return None

        def sleeve(face, x, y, w, h):
            if face in ("top", "bottom"):
                return p["accent"] if face == "top" else None
            return p["accent"] if y < 9 else None

        paint_part(cv, rng, "hat", glasses)
        paint_part(cv, rng, "jacket", jacket)
        paint_part(cv, rng, "rsleeve", sleeve)
        paint_part(cv, rng, "lsleeve", sleeve)
    elif style == "robot":
        def antenna(face, x, y, w, h):
            if face == "top" and x in (3, 4) and y in (3, 4):
                return p["accent"]
            return None

        paint_part(cv, rng, "hat", antenna)
    return cv


def skin_preview(skin, scale=16):
    """Front view laid out as the character stands: 16 x 32 skin pixels."""
    out = Canvas(16 * scale, 32 * scale)
    layout = [
        ("head", "hat", 4, 0), ("body", "jacket", 4, 8),
        ("rarm", "rsleeve", 0, 8), ("larm", "lsleeve", 12, 8),
        ("rleg", "rpants", 4, 20), ("lleg", "lpants", 8, 20),
    ]
    for base, over, gx, gy in layout:
        for part in (base, over):
            x, y, w, h = faces(part)["front"]
            out.blit(skin, x, y, w, h, gx * scale, gy * scale, scale)
    return out


# ---------------------------------------------------------------- UI pictures

def star_points(cx, cy, ro, ri):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = ro if i % 2 == 0 else ri
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def star_icon(on):
    f = 4
    cv = Canvas(64 * f, 64 * f)
    c = 32 * f
    if on:
        cv.polygon(star_points(c, c + 2 * f, 30 * f, 12.5 * f), (214, 150, 20))
        cv.polygon(star_points(c, c + 2 * f, 25 * f, 10.5 * f), (255, 200, 40))
    else:
        cv.polygon(star_points(c, c + 2 * f, 30 * f, 12.5 * f), (150, 150, 150))
        cv.polygon(star_points(c, c + 2 * f, 25 * f, 10.5 * f), (220, 220, 220))
    return cv.downsample(f)


def iso_block(cv, cx, cy, s, top=(110, 180, 60), left=(134, 96, 67), right=(110, 78, 54), grass=True):
    k = 0.866 * s
    cv.polygon([(cx, cy - s), (cx + k, cy - s / 2), (cx, cy), (cx - k, cy - s / 2)], top)
    cv.polygon([(cx - k, cy - s / 2), (cx, cy), (cx, cy + s), (cx - k, cy + s / 2)], left)
    cv.polygon([(cx, cy), (cx + k, cy - s / 2), (cx + k, cy + s / 2), (cx, cy + s)], right)
    if grass:
        g = s * 0.22
        cv.polygon([(cx - k, cy - s / 2), (cx, cy), (cx, cy + g), (cx - k, cy - s / 2 + g)], shade(top, 0.85))
        cv.polygon([(cx, cy), (cx + k, cy - s / 2), (cx + k, cy - s / 2 + g), (cx, cy + g)], shade(top, 0.7))


def app_icon(size=192):
    f = 2
    n = size * f
    cv = Canvas(n, n)
    r = 40 * f * size / 192
    for y in range(n):
        t = y / (n - 1)
        inset = 0
        if y < r:
            d = r - (y + 0.5)
            inset = r - math.sqrt(max(0, r * r - d * d))
        elif y >= n - r:
            d = (y + 0.5) - (n - r)
            inset = r - math.sqrt(max(0, r * r - d * d))
        cv.hspan(y, math.ceil(inset - 0.5), math.ceil(n - inset - 0.5), mix((60, 170, 230), (30, 90, 170), t))
    iso_block(cv, n / 2, n * 0.47, n * 0.3)
    # download badge: the app's job is fetching and installing packs
    bx, by, br = n * 0.74, n * 0.74, n * 0.16
    cv.disc(bx, by, br, (255, 255, 255))
    cv.disc(bx, by, br * 0.84, (250, 140, 30))
    cv.rect(bx - br * 0.14, by - br * 0.5, br * 0.28, br * 0.5, (255, 255, 255))
    cv.polygon([(bx - br * 0.42, by - br * 0.05), (bx + br * 0.42, by - br * 0.05), (bx, by + br * 0.45)],
               (255, 255, 255))
    return cv.downsample(f)


def splash_publisher():
    w, h = 540, 960
    cv = Canvas(w, h, (22, 26, 44))
    cv.vgradient(0, 0, w, h, (22, 26, 44), (40, 36, 80), bands=20)
    cx, cy = w / 2, h * 0.45
    iso_block(cv, cx, cy - 70, 70, (250, 180, 60), (210, 120, 40), (170, 90, 30), grass=False)
    iso_block(cv, cx - 61, cy + 35, 70, (90, 200, 230), (50, 140, 190), (36, 110, 160), grass=False)
    iso_block(cv, cx + 61, cy + 35, 70, (140, 220, 110), (90, 170, 70), (70, 140, 56), grass=False)
    cv.rounded_rect(cx - 110, cy + 170, 220, 14, 7, (230, 230, 240, 120))
    return cv


def splash_game(rng):
    w, h = 540, 960
    cv = Canvas(w, h)
    draw_sky(cv, (110, 170, 240), (200, 230, 255), 700)
    draw_sun(cv, 400, 110, 60)
    for cx, cy in ((120, 200), (330, 300), (60, 420)):
        cv.rect(cx, cy, 130, 26, (250, 250, 255))
        cv.rect(cx + 26, cy - 18, 70, 22, (250, 250, 255))
    cols = w // BLOCK + 1
    tops = heights(rng, cols, 20, 19, 22, 0.4)
    draw_terrain(cv, rng, tops)
    draw_tree(cv, rng, 2, tops[2])
    draw_tree(cv, rng, 12, tops[12])
    cv.ellipse(w / 2, 560, 150, 26, (0, 0, 0, 60))
    iso_block(cv, w / 2, 420, 150)
    return cv


def rate_background():
    w, h = 900, 700
    cv = Canvas(w, h)
    cv.rounded_rect(0, 0, w, h, 48, (248, 246, 240))
    band = Canvas(w, 260)
    band.vgradient(0, 0, w, 260, (60, 170, 230), (40, 120, 200), bands=16)
    for i in range(w // 60 + 1):
        hgt = 40 + (i * 37) % 50
        band.rect(i * 60, 260 - hgt, 60, hgt, (50, 130, 205) if i % 2 else (46, 116, 190))
    for x, y, r in ((170, 110, 46), (450, 96, 62), (730, 110, 46)):
        band.polygon(star_points(x, y, r, r * 0.42), (255, 205, 50))
    mask = Canvas(w, 260)
    mask.rounded_rect(0, 0, w, 260 + 48, 48, (255, 255, 255))
    for y in range(260):
        for x in range(w):
            i = (y * w + x) * 4
            if mask.buf[i + 3]:
                cv.buf[i:i + 4] = band.buf[i:i + 4]
    # The action buttons are scene nodes of their own: the picture leaves
    # their place empty, so nothing shows while neither is offered.
    cv.rect(0, 260, w, 6, (30, 100, 170))
    return cv


def gray_dot():
    return Canvas(4, 4, (128, 128, 128, 128))


# ---------------------------------------------------------------- GIF

def lzw_encode(indices, min_size):
    """Variable-width LZW as GIF wants it: LSB-first codes, clear code first,
    table reset with a clear code once it reaches 4096 entries."""
    clear = 1 << min_size
    eoi = clear + 1
    out = bytearray()
    acc = 0
    nbits = 0

    def emit(code, size):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    size = min_size + 1
    table = {}
    nxt = eoi + 1
    emit(clear, size)
    prefix = indices[0]
    for k in indices[1:]:
        key = (prefix, k)
        if key in table:
            prefix = table[key]
            continue
        emit(prefix, size)
        if nxt < 4096:
            table[key] = nxt
            if nxt == (1 << size) and size < 12:
                size += 1
            nxt += 1
        else:
            emit(clear, size)
            table = {}
            size = min_size + 1
            nxt = eoi + 1
        prefix = k
    emit(prefix, size)
    emit(eoi, size)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def gif_bytes(w, h, palette, frames, delay_cs=25, transparent=0):
    bits = max(1, (len(palette) - 1).bit_length())
    pal = list(palette) + [(0, 0, 0)] * ((1 << bits) - len(palette))
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", w, h, 0x80 | 0x70 | (bits - 1), 0, 0)
    for c in pal:
        out += bytes(c)
    out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    min_size = max(2, bits)
    for px in frames:
        # disposal 2 (restore to background) so the jump frame leaves no trail
        out += b"\x21\xf9\x04" + bytes([(2 << 2) | 1]) + struct.pack("<H", delay_cs) + bytes([transparent, 0])
        out += b"\x2c" + struct.pack("<HHHHB", 0, 0, w, h, 0)
        data = lzw_encode(px, min_size)
        out.append(min_size)
        for i in range(0, len(data), 255):
            blk = data[i:i + 255]
            out.append(len(blk))
            out += blk
        out.append(0)
    out.append(0x3B)
    return bytes(out)


FROG_PAL = [(255, 255, 255), (24, 80, 30), (70, 170, 60), (140, 210, 100), (230, 220, 140),
            (250, 250, 250), (10, 10, 10), (220, 60, 80)]


def frog_frame(pose):
    g = [[0] * 32 for _ in range(32)]

    def ell(cx, cy, rx, ry, c):
        for y in range(32):
            for x in range(32):
                if ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2 <= 1:
                    g[y][x] = c

    dy = -7 if pose == 2 else 0
    if pose == 2:
        ell(7, 27 + dy, 6, 3, 1)
        ell(25, 27 + dy, 6, 3, 1)
    else:
        ell(6, 27, 5, 3, 1)
        ell(26, 27, 5, 3, 1)
    ell(16, 20 + dy, 11, 8, 1)
    ell(16, 20 + dy, 10, 7, 2)
    ell(16, 23 + dy, 6, 4, 4)
    for ex in (10, 22):
        ell(ex, 12 + dy, 4, 4, 1)
        ell(ex, 12 + dy, 3, 3, 5)
        if pose == 1:
            for x in range(ex - 3, ex + 3):
                g[12 + dy][x] = 2
        else:
            ell(ex, 12 + dy, 1.5, 1.5, 6)
    for x in range(12, 21):
        g[18 + dy][x] = 1
    if pose == 1:
        for y in range(19, 24):
            g[y][16] = 7
    for x in range(12, 20, 3):
        g[16 + dy][x] = 3
    return [v for row in g for v in row]


# ---------------------------------------------------------------- main

README = """# Assets

Everything in this folder (and `tests/fixtures/frogGIF.gif`) is made by
`tools/make_assets.py`; regenerate with `python3 tools/make_assets.py`, which
reproduces the files byte for byte. The add-on archives are
`1_Realistic_Torch.mcaddon` (resource + behaviour pack: a hand-held torch that
gives light), `2_Dynamic Lighting RTX.mcaddon` (resource + behaviour pack: held
items glow in colour), `3_Vildia.mcpack` (resource pack: a light-emitting
shield) and `furn.mcpack` (resource pack: a small furniture sample); in each
`.mcaddon` the behaviour pack depends on the resource pack's header uuid.
`ddd (1).png` to `ddd (4).png` and `.png` are 64x64 RGBA character skins.
`ui/shots/addonN_M.png` are three 960x540 screenshots per add-on,
`ui/art/addonN.png` the 512x288 pack art, `ui/skins/skin1.png` to
`ui/skins/skin5.png` 256x512 front previews of the five skin pictures (the
fifth is of `.png`, shown for skins 5 and 6), `ui/star_on.png` / `ui/star_off.png` 64x64
rating stars, `ui/app_icon.png` the 192x192 launcher icon,
`ui/splash_publisher.png` and `ui/splash_game.png` 540x960 splash screens,
`ui/rate.png` the 900x700 rating-prompt background and `ui/gray.png` a 4x4
semi-transparent grey used for dimming overlays.
"""


def main():
    write_file(out_path(ASSETS, "1_Realistic_Torch.mcaddon"),
               zip_bytes(build_realistic_torch(random.Random("pack/torch"))))
    write_file(out_path(ASSETS, "2_Dynamic Lighting RTX.mcaddon"),
               zip_bytes(build_dynamic_lighting(random.Random("pack/dynamic"))))
    write_file(out_path(ASSETS, "3_Vildia.mcpack"), zip_bytes(build_vildia(random.Random("pack/vildia"))))
    write_file(out_path(ASSETS, "furn.mcpack"), zip_bytes(build_furniture(random.Random("pack/furn"))))

    skin_names = ["ddd (1).png", "ddd (2).png", "ddd (3).png", "ddd (4).png", ".png"]
    for i, (name, pal) in enumerate(zip(skin_names, SKINS)):
        skin = make_skin(pal, random.Random("skin/%d" % i))
        write_file(out_path(ASSETS, name), skin.png())
        # The fifth preview is of `.png`, which skins 5 and 6 both name.
        write_file(out_path(ASSETS, "ui", "skins", "skin%d.png" % (i + 1)), skin_preview(skin).png())

    for n, fns in SHOTS.items():
        for m, fn in enumerate(fns, 1):
            cv = fn(random.Random("shot/%d/%d" % (n, m)))
            write_file(out_path(ASSETS, "ui", "shots", "addon%d_%d.png" % (n, m)), cv.png())
        art = ART[n](512, 288, random.Random("art/%d" % n))
        write_file(out_path(ASSETS, "ui", "art", "addon%d.png" % n), art.png())

    write_file(out_path(ASSETS, "ui", "star_on.png"), star_icon(True).png())
    write_file(out_path(ASSETS, "ui", "star_off.png"), star_icon(False).png())
    write_file(out_path(ASSETS, "ui", "app_icon.png"), app_icon().png())
    # The desktop's launcher icon, installed under share/icons/hicolor.
    write_file(out_path(PACKAGING, "addon-app.png"), app_icon(256).png())
    write_file(out_path(ASSETS, "ui", "splash_publisher.png"), splash_publisher().png())
    write_file(out_path(ASSETS, "ui", "splash_game.png"), splash_game(random.Random("splash")).png())
    write_file(out_path(ASSETS, "ui", "rate.png"), rate_background().png())
    write_file(out_path(ASSETS, "ui", "gray.png"), gray_dot().png())

    frames = [frog_frame(0), frog_frame(1), frog_frame(2)]
    write_file(out_path(FIXTURES, "frogGIF.gif"), gif_bytes(32, 32, FROG_PAL, frames))

    write_file(out_path(ASSETS, "README.md"), README.encode("utf-8"))
    total = 0
    for path, size in WRITTEN:
        print("%9d  %s" % (size, path))
        total += size
    print("%9d  total" % total)


if __name__ == "__main__":
    main()
