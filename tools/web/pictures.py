# SPDX-License-Identifier: MIT
"""Pictures for the browser tests: a small PNG reader (8-bit greyscale, grey with alpha, RGB,
RGBA and palette pictures, non-interlaced, every row filter) and the few operations the
screenshot comparison needs: a crop, a resize by area averaging, the mean absolute
difference of two pictures and a check that a band around the game area is dark.

A picture is a Picture(width, height, pixels) whose pixels are bytes of RGB, three a pixel,
row after row from the top: alpha is dropped (the screenshots being compared are opaque).
"""

import struct
import zlib
from dataclasses import dataclass

SIGNATURE = b"\x89PNG\r\n\x1a\n"
# Colour type -> samples a pixel.
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
LARGEST_SIDE = 16384


class PictureError(ValueError):
    """A file that is no PNG this reader takes; the message names the file and the fault."""


@dataclass
class Picture:
    width: int
    height: int
    pixels: bytes  # RGB, row-major from the top

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.pixels[at:at + 3])


def _paeth(left, up, up_left):
    estimate = left + up - up_left
    to_left, to_up, to_up_left = abs(estimate - left), abs(estimate - up), abs(estimate - up_left)
    if to_left <= to_up and to_left <= to_up_left:
        return left
    return up if to_up <= to_up_left else up_left


def _unfilter(raw, height, stride, bytes_per_pixel, name):
    """The rows' bytes with their filters undone (PNG's filter types 0 to 4)."""
    out = bytearray(height * stride)
    previous = bytearray(stride)
    at = 0
    for y in range(height):
        kind = raw[at]
        row = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        if kind == 0:
            pass
        elif kind == 1:
            for i in range(bytes_per_pixel, stride):
                row[i] = (row[i] + row[i - bytes_per_pixel]) & 0xFF
        elif kind == 2:
            row = bytearray((a + b) & 0xFF for a, b in zip(row, previous))
        elif kind == 3:
            for i in range(stride):
                left = row[i - bytes_per_pixel] if i >= bytes_per_pixel else 0
                row[i] = (row[i] + ((left + previous[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                if i >= bytes_per_pixel:
                    left, up_left = row[i - bytes_per_pixel], previous[i - bytes_per_pixel]
                else:
                    left = up_left = 0
                row[i] = (row[i] + _paeth(left, previous[i], up_left)) & 0xFF
        else:
            raise PictureError(f"{name}: row {y}: unknown filter type {kind} (expected 0 to 4)")
        out[y * stride:(y + 1) * stride] = row
        previous = row
    return out


def decode_png(data, name="<png>"):
    """The picture in PNG bytes `data`; `name` is what the errors call it."""
    if not data.startswith(SIGNATURE):
        raise PictureError(f"{name}: not a PNG file (its first bytes are {data[:8]!r})")
    at = len(SIGNATURE)
    header = None
    palette = None
    compressed = bytearray()
    while True:
        if at + 8 > len(data):
            raise PictureError(f"{name}: cut short at byte {at} (expected a chunk, then IEND)")
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if len(body) != length or at + 12 + length > len(data):
            raise PictureError(f"{name}: chunk {kind!r} at byte {at} is cut short")
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            raise PictureError(f"{name}: chunk {kind!r} at byte {at} has a wrong checksum")
        at += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            break
    if header is None:
        raise PictureError(f"{name}: no IHDR chunk")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in CHANNELS:
        raise PictureError(f"{name}: bit depth {depth}, colour type {colour} (expected 8-bit "
                           "greyscale, RGB, palette, grey with alpha or RGBA)")
    if interlace:
        raise PictureError(f"{name}: interlaced (expected a non-interlaced PNG)")
    if not (0 < width <= LARGEST_SIDE and 0 < height <= LARGEST_SIDE):
        raise PictureError(f"{name}: {width} x {height} (expected 1 to {LARGEST_SIDE} a side)")
    if colour == 3 and palette is None:
        raise PictureError(f"{name}: a palette picture without its PLTE chunk")
    channels = CHANNELS[colour]
    stride = width * channels
    try:
        raw = zlib.decompress(bytes(compressed))
    except zlib.error as error:
        raise PictureError(f"{name}: its pixel data does not inflate ({error})") from None
    if len(raw) != height * (stride + 1):
        raise PictureError(f"{name}: {len(raw)} bytes of rows where {width} x {height} needs "
                           f"{height * (stride + 1)}")
    rows = _unfilter(raw, height, stride, channels, name)
    if colour == 2:
        rgb = bytes(rows)
    elif colour == 6:
        rgb = bytes(b for i, b in enumerate(rows) if i % 4 != 3)
    elif colour == 0:
        rgb = bytes(v for v in rows for _ in range(3))
    elif colour == 4:
        rgb = bytes(v for v in rows[0::2] for _ in range(3))
    else:
        if max(rows) * 3 + 3 > len(palette):
            raise PictureError(f"{name}: a pixel names palette entry {max(rows)} of "
                               f"{len(palette) // 3}")
        rgb = b"".join(palette[3 * v:3 * v + 3] for v in rows)
    return Picture(width, height, rgb)


def read_png(path):
    with open(path, "rb") as f:
        return decode_png(f.read(), path)


def encode_png(picture):
    """An RGB PNG of `picture`, rows unfiltered: for saving what a test made."""
    stride = picture.width * 3
    raw = b"".join(b"\x00" + picture.pixels[y * stride:(y + 1) * stride]
                   for y in range(picture.height))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", picture.width, picture.height, 8, 2, 0, 0, 0)
    return (SIGNATURE + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 6)) +
            chunk(b"IEND", b""))


def write_png(picture, path):
    with open(path, "wb") as f:
        f.write(encode_png(picture))


def crop(picture, left, top, width, height):
    if left < 0 or top < 0 or left + width > picture.width or top + height > picture.height:
        raise ValueError(f"crop {width} x {height} at ({left}, {top}) reaches outside the "
                         f"{picture.width} x {picture.height} picture")
    stride = picture.width * 3
    rows = [picture.pixels[(top + y) * stride + left * 3:(top + y) * stride + (left + width) * 3]
            for y in range(height)]
    return Picture(width, height, b"".join(rows))


def _spans(source, target):
    """For each target pixel along one axis, the source pixels it covers with their weights."""
    spans = []
    scale = source / target
    for i in range(target):
        start, end = i * scale, (i + 1) * scale
        covered = []
        j = int(start)
        while j < end and j < source:
            weight = min(end, j + 1) - max(start, j)
            if weight > 1e-9:
                covered.append((j, weight))
            j += 1
        spans.append(covered)
    return spans


def resize(picture, width, height):
    """`picture` at width x height, each pixel the area-weighted mean of those it covers."""
    if (width, height) == (picture.width, picture.height):
        return picture
    across, down = _spans(picture.width, width), _spans(picture.height, height)
    source, stride = picture.pixels, picture.width * 3
    out = bytearray(width * height * 3)
    at = 0
    for rows in down:
        for columns in across:
            total = [0.0, 0.0, 0.0]
            area = 0.0
            for y, wy in rows:
                base = y * stride
                for x, wx in columns:
                    weight = wy * wx
                    p = base + x * 3
                    total[0] += source[p] * weight
                    total[1] += source[p + 1] * weight
                    total[2] += source[p + 2] * weight
                    area += weight
            for c in range(3):
                out[at + c] = min(255, int(total[c] / area + 0.5))
            at += 3
    return Picture(width, height, bytes(out))


def mean_absolute_difference(first, second):
    """The mean over every pixel and channel of |first - second|, from 0 to 255."""
    if (first.width, first.height) != (second.width, second.height):
        raise ValueError(f"pictures of {first.width} x {first.height} and "
                         f"{second.width} x {second.height} cannot be compared")
    total = sum(abs(a - b) for a, b in zip(first.pixels, second.pixels))
    return total / len(first.pixels)


def cover(picture, rectangles, rgb=(0, 0, 0)):
    """A copy of `picture` with each (left, top, width, height) filled with one colour, and
    how many pixels that covered (those inside the picture, each counted once)."""
    pixels = bytearray(picture.pixels)
    covered = set()
    for left, top, width, height in rectangles:
        x0, x1 = max(0, left), min(picture.width, left + width)
        for y in range(max(0, top), min(picture.height, top + height)):
            if x1 > x0:
                at = (y * picture.width + x0) * 3
                pixels[at:at + (x1 - x0) * 3] = bytes(rgb) * (x1 - x0)
                covered.update((x, y) for x in range(x0, x1))
    return Picture(picture.width, picture.height, bytes(pixels)), len(covered)


def difference_picture(first, second):
    """|first - second| per channel, brightened four times, for a person to look at."""
    return Picture(first.width, first.height,
                   bytes(min(255, 4 * abs(a - b)) for a, b in zip(first.pixels, second.pixels)))


def game_area(width, height, aspect=(3, 2)):
    """(left, top, width, height) of the largest rectangle of `aspect` centred in a window."""
    across, down = aspect
    if width * down <= height * across:
        area_width, area_height = width, width * down // across
    else:
        area_width, area_height = height * across // down, height
    return ((width - area_width) // 2, (height - area_height) // 2, area_width, area_height)


def brightest_outside(picture, area):
    """The largest channel value among the pixels outside `area` (left, top, width, height);
    0 when the area is the whole picture."""
    left, top, width, height = area
    # An area reaching past the picture's edges leaves nothing outside it there.
    right, bottom = min(picture.width, left + width), min(picture.height, top + height)
    left, top = max(0, left), max(0, top)
    width, height = max(0, right - left), max(0, bottom - top)
    brightest = 0
    stride = picture.width * 3
    for y in range(picture.height):
        row = picture.pixels[y * stride:(y + 1) * stride]
        if top <= y < top + height:
            outside = row[:left * 3] + row[(left + width) * 3:]
        else:
            outside = row
        if outside:
            brightest = max(brightest, max(outside))
    return brightest
