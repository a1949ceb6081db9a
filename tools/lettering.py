# SPDX-License-Identifier: MIT
"""Words drawn into pictures: the outlines of a TrueType font (DejaVu Sans Bold, from the Debian
package fonts-dejavu-core, found with fontconfig's fc-match) filled by our own scanline filler
with 4 x 4 sampled edges, so the same font file gives the same pixels.

    mask = Lettering(size).mask("Hello")   # coverage, 0..1 a pixel
    paint(canvas, mask, x, y, colour)      # blended into a canvas at (x, y), y down
"""

import math
import struct
import subprocess

FONT = "DejaVu Sans:bold"


def font_file():
    try:
        path = subprocess.run(["fc-match", "-f", "%{file}", FONT], capture_output=True, text=True,
                              check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError) as e:
        raise SystemExit("lettering: fc-match cannot find %s (apt-get install fontconfig fonts-dejavu-core): %s"
                         % (FONT, e))
    if "DejaVuSans-Bold" not in path:
        raise SystemExit("lettering: fc-match gives %s for %s (apt-get install fonts-dejavu-core)" % (path, FONT))
    return path


class Font:
    """The glyph outlines and advances of a TrueType file (simple and composite glyphs)."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = data = f.read()
        count = struct.unpack_from(">H", data, 4)[0]
        self.tables = {}
        for i in range(count):
            tag, _, offset, length = struct.unpack_from(">4sIII", data, 12 + 16 * i)
            self.tables[tag.decode("latin-1")] = offset
        head = self.tables["head"]
        self.units = struct.unpack_from(">H", data, head + 18)[0]
        self.long_loca = struct.unpack_from(">h", data, head + 50)[0] == 1
        hhea = self.tables["hhea"]
        self.ascender, self.descender = struct.unpack_from(">hh", data, hhea + 4)
        self.metrics = struct.unpack_from(">H", data, hhea + 34)[0]
        self.cmap = self._cmap()

    def _cmap(self):
        data, base = self.data, self.tables["cmap"]
        for i in range(struct.unpack_from(">H", data, base + 2)[0]):
            platform, encoding, offset = struct.unpack_from(">HHI", data, base + 4 + 8 * i)
            sub = base + offset
            if (platform, encoding) == (3, 1) and struct.unpack_from(">H", data, sub)[0] == 4:
                segments = struct.unpack_from(">H", data, sub + 6)[0] // 2
                ends = struct.unpack_from(">%dH" % segments, data, sub + 14)
                starts = struct.unpack_from(">%dH" % segments, data, sub + 16 + 2 * segments)
                deltas = struct.unpack_from(">%dh" % segments, data, sub + 16 + 4 * segments)
                ranges_at = sub + 16 + 6 * segments
                ranges = struct.unpack_from(">%dH" % segments, data, ranges_at)
                table = {}
                for k in range(segments):
                    for code in range(starts[k], min(ends[k], 0x24F) + 1):
                        if ranges[k] == 0:
                            glyph = (code + deltas[k]) & 0xFFFF
                        else:
                            at = ranges_at + 2 * k + ranges[k] + 2 * (code - starts[k])
                            glyph = struct.unpack_from(">H", data, at)[0]
                            glyph = (glyph + deltas[k]) & 0xFFFF if glyph else 0
                        table[code] = glyph
                return table
        raise SystemExit("lettering: the font has no Unicode character map")

    def glyph(self, char):
        if ord(char) not in self.cmap:
            raise SystemExit("lettering: the font has no letter %r" % char)
        return self.cmap[ord(char)]

    def advance(self, glyph):
        at = self.tables["hmtx"] + 4 * min(glyph, self.metrics - 1)
        return struct.unpack_from(">H", self.data, at)[0]

    def _glyph_range(self, glyph):
        loca = self.tables["loca"]
        if self.long_loca:
            start, end = struct.unpack_from(">II", self.data, loca + 4 * glyph)
        else:
            start, end = (2 * v for v in struct.unpack_from(">HH", self.data, loca + 2 * glyph))
        return self.tables["glyf"] + start, end - start

    def contours(self, glyph):
        """Closed contours in font units (y up), as lists of (x, y, on_curve)."""
        at, length = self._glyph_range(glyph)
        if length == 0:
            return []
        data = self.data
        n = struct.unpack_from(">h", data, at)[0]
        if n < 0:
            return self._composite(at + 10)
        ends = struct.unpack_from(">%dH" % n, data, at + 10)
        points = ends[-1] + 1
        p = at + 10 + 2 * n
        p += 2 + struct.unpack_from(">H", data, p)[0]
        flags = []
        while len(flags) < points:
            flag = data[p]
            p += 1
            flags.append(flag)
            if flag & 8:
                flags.extend([flag] * data[p])
                p += 1
        coords = []
        for short, same in ((2, 16), (4, 32)):
            value, values = 0, []
            for flag in flags[:points]:
                if flag & short:
                    value += data[p] if flag & same else -data[p]
                    p += 1
                elif not flag & same:
                    value += struct.unpack_from(">h", data, p)[0]
                    p += 2
                values.append(value)
            coords.append(values)
        out, first = [], 0
        for end in ends:
            out.append([(coords[0][i], coords[1][i], bool(flags[i] & 1)) for i in range(first, end + 1)])
            first = end + 1
        return out

    def _composite(self, p):
        out = []
        while True:
            flags, glyph = struct.unpack_from(">HH", self.data, p)
            p += 4
            if flags & 1:
                dx, dy = struct.unpack_from(">hh", self.data, p)
                p += 4
            else:
                dx, dy = struct.unpack_from(">bb", self.data, p)
                p += 2
            xx, yy = 1.0, 1.0
            if flags & 8:
                xx = yy = struct.unpack_from(">h", self.data, p)[0] / 16384
                p += 2
            elif flags & 0x40:
                xx, yy = (v / 16384 for v in struct.unpack_from(">hh", self.data, p))
                p += 4
            elif flags & 0x80:
                xx, _, _, yy = (v / 16384 for v in struct.unpack_from(">hhhh", self.data, p))
                p += 8
            for contour in self.contours(glyph):
                out.append([(x * xx + dx, y * yy + dy, on) for x, y, on in contour])
            if not flags & 0x20:
                return out


def outline(contour, steps=6):
    """A contour's quadratic curves as a closed polyline."""
    pts = list(contour)
    start = next((i for i, p in enumerate(pts) if p[2]), None)
    if start is None:  # all off-curve: start at an implied point
        a, b = pts[0], pts[1]
        pts.insert(1, ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, True))
        start = 1
    pts = pts[start:] + pts[:start]
    line = [pts[0][:2]]
    i, n = 1, len(pts)
    while i <= n:
        p = pts[i % n]
        if p[2]:
            line.append(p[:2])
            i += 1
            continue
        q = pts[(i + 1) % n]
        end = q[:2] if q[2] else ((p[0] + q[0]) / 2, (p[1] + q[1]) / 2)
        x0, y0 = line[-1]
        for s in range(1, steps + 1):
            t = s / steps
            line.append(((1 - t) ** 2 * x0 + 2 * (1 - t) * t * p[0] + t * t * end[0],
                         (1 - t) ** 2 * y0 + 2 * (1 - t) * t * p[1] + t * t * end[1]))
        i += 2 if q[2] else 1
    return line


class Mask:
    """Coverage 0..1 on a width x height grid."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.cover = [0.0] * (width * height)

    def fill(self, edges):
        """Fills polygons given as edges (x0, y0, x1, y1), y down, non-zero winding."""
        w = self.width
        for sub in range(self.height * 4):
            y = (sub + 0.5) / 4
            crossings = []
            for x0, y0, x1, y1 in edges:
                if (y0 <= y < y1) or (y1 <= y < y0):
                    crossings.append((x0 + (y - y0) * (x1 - x0) / (y1 - y0), 1 if y1 > y0 else -1))
            if not crossings:
                continue
            crossings.sort()
            row = (sub // 4) * w
            winding = 0
            for k, (x, d) in enumerate(crossings[:-1]):
                winding += d
                if winding == 0:
                    continue
                xa, xb = max(0.0, x), min(float(w), crossings[k + 1][0])
                if xb <= xa:
                    continue
                ia, ib = int(xa), min(int(xb), w - 1)
                if ia == ib:
                    self.cover[row + ia] += (xb - xa) / 4
                    continue
                self.cover[row + ia] += (ia + 1 - xa) / 4
                for i in range(ia + 1, ib):
                    self.cover[row + i] += 0.25
                self.cover[row + ib] += (xb - ib) / 4

    def grown(self, radius, directions=16):
        """A fatter copy: the mask moved around a circle of `radius` pixels, the most of each."""
        out = Mask(self.width, self.height)
        out.cover = [min(1.0, c) for c in self.cover]
        w, h = self.width, self.height
        for k in range(directions):
            a = 2 * math.pi * k / directions
            for r in (radius / 2, radius):
                dx, dy = round(r * math.cos(a)), round(r * math.sin(a))
                for y in range(max(0, dy), min(h, h + dy)):
                    src, dst = (y - dy) * w, y * w
                    for x in range(max(0, dx), min(w, w + dx)):
                        c = self.cover[src + x - dx]
                        if c > out.cover[dst + x]:
                            out.cover[dst + x] = min(1.0, c)
        return out


_font = None


class Lettering:
    """Text at `size` pixels (the height of a capital and a descender, about)."""

    def __init__(self, size):
        global _font
        if _font is None:
            _font = Font(font_file())
        self.font = _font
        self.scale = size / self.font.units
        self.ascent = self.font.ascender * self.scale
        self.line_height = (self.font.ascender - self.font.descender) * self.scale

    def width(self, text):
        return sum(self.font.advance(self.font.glyph(ch)) for ch in text) * self.scale

    def edges(self, text, x, baseline, lift=None):
        """Edges of the text's outlines with its first letter at x, y down; lift(i) raises letter i."""
        edges = []
        for i, ch in enumerate(text):
            glyph = self.font.glyph(ch)
            up = lift(i) if lift else 0
            for contour in self.font.contours(glyph):
                line = [(x + px * self.scale, baseline - up - py * self.scale) for px, py in outline(contour)]
                edges += [(a[0], a[1], b[0], b[1]) for a, b in zip(line, line[1:] + line[:1])]
            x += self.font.advance(glyph) * self.scale
        return edges

    def mask(self, text, pad=0):
        """The text on its own mask, `pad` pixels of room round it."""
        m = Mask(math.ceil(self.width(text)) + 2 * pad, math.ceil(self.line_height) + 2 * pad)
        m.fill(self.edges(text, pad, pad + self.ascent))
        return m


def paint(canvas, mask, x, y, color):
    """Blends `color` into the canvas through the mask, its top left corner at (x, y)."""
    for my in range(mask.height):
        row = my * mask.width
        for mx in range(mask.width):
            c = mask.cover[row + mx]
            if c > 0.002:
                canvas.blend(x + mx, y + my, color, min(1.0, c))


def paragraph(canvas, lines, x, y, size, color, leading=1.25):
    """Lines of text, each a string, from (x, y) down; returns the y under the last line."""
    letters = Lettering(size)
    for text in lines:
        if text:
            paint(canvas, letters.mask(text), x, int(y), color)
        y += letters.line_height * leading
    return y


def bubbly(text, size, colours, edge, wave=0.0, border=None):
    """A title in big friendly letters: each letter in the next of `colours`, riding a wave of
    `wave` pixels, with a white rim, an `edge` coloured outline and a soft shadow."""
    letters = Lettering(size)
    rim = border or max(3, round(size / 14))
    pad = 2 * rim + 6 + round(wave)
    width = math.ceil(letters.width(text)) + 2 * pad
    height = math.ceil(letters.line_height) + 2 * pad

    def lift(i):
        return wave * math.sin(i * 0.9)
    baseline = pad + letters.ascent
    whole = Mask(width, height)
    whole.fill(letters.edges(text, pad, baseline, lift))
    white = whole.grown(rim)
    dark = white.grown(rim)
    from draw import Canvas
    c = Canvas(width, height)
    shadow = Mask(width, height)
    shadow.cover = [0.0] * (width * 5) + dark.cover[:width * (height - 5)]
    paint(c, shadow, 0, 0, (0, 0, 0, 70))
    paint(c, dark, 0, 0, edge)
    paint(c, white, 0, 0, (255, 255, 255, 255))
    x = pad
    for i, ch in enumerate(text):
        one = Mask(width, height)
        one.fill(letters.edges(ch, x, baseline - lift(i)))
        paint(c, one, 0, 0, colours[i % len(colours)])
        # A shine on the letter's top half.
        top = Mask(width, height)
        top.cover = [v * 0.35 if (k // width) < baseline - lift(i) - size * 0.45 else 0.0
                     for k, v in enumerate(one.cover)]
        paint(c, top, 0, 0, (255, 255, 255, 255))
        x += letters.width(ch)
    return c
