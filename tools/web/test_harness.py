# SPDX-License-Identifier: MIT
"""Tests of what the browser tests do without a browser: the PNG reader and the picture
operations, the page's query for a script, the site server, and the reports of a difference.

Run from the repository root: python3 -m unittest tools/web/test_harness.py
"""

import gzip
import json
import os
import struct
import sys
import tempfile
import unittest
import urllib.error
import urllib.request
import zlib

# Nothing compiled is left beside the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import pictures  # noqa: E402
import test_page  # noqa: E402
import webpage  # noqa: E402
from pictures import Picture  # noqa: E402


# A PNG writer of the test's own, with every filter type, so that the reader is checked against
# the format rather than against itself.

def paeth_predictor(a, b, c):
    # As the PNG format defines it: the nearest of left, up and up-left to a + b - c, ties
    # going to left, then up.
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    if pb <= pc:
        return b
    return c


def filter_row(kind, row, previous, bpp):
    out = bytearray()
    for i, x in enumerate(row):
        a = row[i - bpp] if i >= bpp else 0
        b = previous[i]
        c = previous[i - bpp] if i >= bpp else 0
        predicted = {0: 0, 1: a, 2: b, 3: (a + b) // 2, 4: paeth_predictor(a, b, c)}[kind]
        out.append((x - predicted) & 0xFF)
    return bytes([kind]) + bytes(out)


def chunk(kind, body):
    return (struct.pack(">I", len(body)) + kind + body +
            struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))


def make_png(width, height, colour, samples, filters, palette=None, depth=8, interlace=0):
    """A PNG of `samples` (bytes, row after row), row y filtered with filters[y % len]."""
    channels = pictures.CHANNELS[colour]
    stride = width * channels
    raw, previous = b"", bytes(stride)
    for y in range(height):
        row = samples[y * stride:(y + 1) * stride]
        raw += filter_row(filters[y % len(filters)], row, previous, channels)
        previous = row
    body = chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0,
                                      interlace))
    if palette is not None:
        body += chunk(b"PLTE", palette)
    return (pictures.SIGNATURE + body + chunk(b"IDAT", zlib.compress(raw)) +
            chunk(b"IEND", b""))


def varied_samples(count, seed):
    # Steep and wrapping values, so that every predictor's sums overflow a byte somewhere.
    return bytes((seed * 7 + i * 53 + (i * i) % 251) & 0xFF for i in range(count))


def rgb_from(colour, samples, palette=None):
    if colour == 2:
        return samples
    if colour == 6:
        return bytes(b for i, b in enumerate(samples) if i % 4 != 3)
    if colour == 0:
        return bytes(v for v in samples for _ in range(3))
    if colour == 4:
        return bytes(v for v in samples[0::2] for _ in range(3))
    return b"".join(palette[3 * v:3 * v + 3] for v in samples)


class PngReading(unittest.TestCase):
    WIDTH, HEIGHT = 7, 6

    def test_every_colour_type_under_every_filter(self):
        palette = bytes(range(0, 48))  # 16 entries
        for colour in (0, 2, 3, 4, 6):
            for kind in range(5):
                with self.subTest(colour=colour, filter=kind):
                    count = self.WIDTH * self.HEIGHT * pictures.CHANNELS[colour]
                    samples = varied_samples(count, colour + kind)
                    if colour == 3:
                        samples = bytes(v % 16 for v in samples)
                    data = make_png(self.WIDTH, self.HEIGHT, colour, samples, [kind],
                                    palette if colour == 3 else None)
                    picture = pictures.decode_png(data)
                    self.assertEqual((picture.width, picture.height), (self.WIDTH, self.HEIGHT))
                    self.assertEqual(picture.pixels, rgb_from(colour, samples, palette))

    def test_rows_of_mixed_filters(self):
        samples = varied_samples(self.WIDTH * self.HEIGHT * 4, 3)
        data = make_png(self.WIDTH, self.HEIGHT, 6, samples, [4, 3, 0, 1, 2, 4])
        self.assertEqual(pictures.decode_png(data).pixels, rgb_from(6, samples))

    def test_paeth_ties_go_to_left_then_up(self):
        # Two rows of three grey pixels, the second Paeth-filtered with every difference 0
        # after its first pixel. Its second pixel has left 10, up 25, up-left 20: p = 15 is 5
        # from left and from up-left, and left wins (10). Its third has left 10, up 55, up-left
        # 25: p = 40 is 15 from up and from up-left, and up wins (55).
        rows = [b"\x00" + bytes([20, 25, 55]), b"\x04" + bytes([(10 - 20) & 0xFF, 0, 0])]
        data = (pictures.SIGNATURE +
                chunk(b"IHDR", struct.pack(">IIBBBBB", 3, 2, 8, 0, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b""))
        self.assertEqual(list(pictures.decode_png(data).pixels[0::3]), [20, 25, 55, 10, 10, 55])

    def test_refused_files_name_the_file_and_the_fault(self):
        good = make_png(2, 2, 2, bytes(12), [0])
        header_at = len(pictures.SIGNATURE) + 8
        bad_crc = bytearray(good)
        bad_crc[header_at + 13] ^= 0xFF  # the IHDR's checksum
        cases = [
            ("not a PNG", b"GIF89a" + bytes(20), "not a PNG file"),
            ("cut short", good[:len(good) - 20], "cut short"),
            ("checksum", bytes(bad_crc), "wrong checksum"),
            ("16-bit", make_png(2, 2, 2, bytes(24), [0], depth=16)[:33] +
             chunk(b"IDAT", zlib.compress(bytes(26))) + chunk(b"IEND", b""), "bit depth 16"),
            ("interlaced", make_png(2, 2, 2, bytes(12), [0], interlace=1), "interlaced"),
            ("filter 5", pictures.SIGNATURE +
             chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 0, 0, 0, 0)) +
             chunk(b"IDAT", zlib.compress(b"\x05\x00")) + chunk(b"IEND", b""),
             "unknown filter type 5"),
            ("short rows", pictures.SIGNATURE +
             chunk(b"IHDR", struct.pack(">IIBBBBB", 3, 1, 8, 2, 0, 0, 0)) +
             chunk(b"IDAT", zlib.compress(b"\x00\x01")) + chunk(b"IEND", b""), "bytes of rows"),
            ("palette entry", make_png(1, 1, 3, bytes([5]), [0], palette=bytes(6)),
             "palette entry 5"),
        ]
        for what, data, message in cases:
            with self.subTest(what):
                with self.assertRaises(pictures.PictureError) as raised:
                    pictures.decode_png(data, "shot.png")
                self.assertIn("shot.png", str(raised.exception))
                self.assertIn(message, str(raised.exception))

    def test_what_it_writes_it_reads(self):
        picture = Picture(3, 2, varied_samples(18, 9))
        self.assertEqual(pictures.decode_png(pictures.encode_png(picture)), picture)


def solid(width, height, rgb):
    return Picture(width, height, bytes(rgb) * (width * height))


class PictureOperations(unittest.TestCase):
    def test_resize_averages_the_area_each_pixel_covers(self):
        # Columns of 0, 30, ..., 150 on two rows.
        source = Picture(6, 2, bytes(v for x in range(6) for v in (30 * x,) * 3) * 2)
        cases = [
            ((3, 1), [15, 75, 135]),  # pairs of columns
            ((1, 1), [75]),
            # A column and a half each: (0 + 30 / 2) / 1.5, (30 / 2 + 60) / 1.5, ...
            ((4, 2), [10, 50, 100, 140]),
            ((6, 2), [0, 30, 60, 90, 120, 150]),
        ]
        for size, row in cases:
            with self.subTest(size=size):
                resized = pictures.resize(source, *size)
                self.assertEqual((resized.width, resized.height), size)
                self.assertEqual([resized.pixel(x, 0) for x in range(size[0])],
                                 [(v, v, v) for v in row])

    def test_crop_takes_the_rectangle_and_refuses_to_reach_outside(self):
        picture = Picture(3, 3, bytes(range(27)))
        self.assertEqual(pictures.crop(picture, 1, 1, 2, 2).pixels,
                         bytes([12, 13, 14, 15, 16, 17, 21, 22, 23, 24, 25, 26]))
        with self.assertRaises(ValueError):
            pictures.crop(picture, 2, 0, 2, 1)

    def test_mean_absolute_difference(self):
        a, b = solid(4, 2, (10, 20, 30)), solid(4, 2, (20, 20, 0))
        self.assertAlmostEqual(pictures.mean_absolute_difference(a, b), (10 + 0 + 30) / 3)
        self.assertEqual(pictures.mean_absolute_difference(a, a), 0)
        with self.assertRaises(ValueError):
            pictures.mean_absolute_difference(a, solid(2, 4, (10, 20, 30)))

    def test_game_area_is_the_largest_centred_three_by_two(self):
        cases = [
            ((960, 700), (0, 30, 960, 640)),
            ((960, 640), (0, 0, 960, 640)),
            ((1200, 640), (120, 0, 960, 640)),
            ((600, 1000), (0, 300, 600, 400)),
        ]
        for window, area in cases:
            with self.subTest(window=window):
                self.assertEqual(pictures.game_area(*window), area)

    def test_cover_fills_the_rectangles_inside_the_picture_and_counts_each_pixel_once(self):
        picture = solid(4, 3, (9, 9, 9))
        cases = [
            ([], 0, []),
            ([(1, 1, 2, 1)], 2, [(1, 1), (2, 1)]),
            ([(1, 1, 2, 1), (2, 1, 2, 2)], 5, [(1, 1), (2, 1), (3, 1), (2, 2), (3, 2)]),
            ([(-2, -2, 3, 3)], 1, [(0, 0)]),
            ([(3, 2, 5, 5), (9, 9, 1, 1)], 1, [(3, 2)]),
        ]
        for rectangles, count, filled in cases:
            with self.subTest(rectangles=rectangles):
                covered, counted = pictures.cover(picture, rectangles, (1, 2, 3))
                self.assertEqual(counted, count)
                self.assertEqual([(x, y) for y in range(3) for x in range(4)
                                  if covered.pixel(x, y) == (1, 2, 3)], sorted(
                                      filled, key=lambda p: (p[1], p[0])))
                self.assertEqual(picture.pixel(1, 1), (9, 9, 9))

    def test_brightest_outside_finds_light_in_the_bands_only(self):
        picture = solid(6, 4, (5, 5, 5))
        pixels = bytearray(picture.pixels)
        pixels[(2 * 6 + 0) * 3 + 1] = 200  # the left band, row 2
        pixels[(1 * 6 + 3) * 3] = 250  # inside the area
        picture = Picture(6, 4, bytes(pixels))
        cases = [
            ((1, 0, 5, 4), 200),
            ((0, 0, 6, 4), 0),
            ((0, 1, 6, 3), 5),
            # Reaching past the picture's edges: only what is outside within the picture.
            ((-1, -1, 8, 6), 0),
            ((1, -1, 6, 6), 200),
        ]
        for area, brightest in cases:
            with self.subTest(area=area):
                self.assertEqual(pictures.brightest_outside(picture, area), brightest)


class PageQuery(unittest.TestCase):
    def test_the_runners_options_become_the_pages(self):
        cases = [
            ({"options": []}, "?script=scripts/wholegame.txt&strict"),
            ({"options": ["--room", "1"]}, "?script=scripts/wholegame.txt&room=1&strict"),
            ({"options": [], "persist": True}, "?script=scripts/wholegame.txt&strict&persist"),
            ({"options": [], "strict": False}, "?script=scripts/wholegame.txt"),
            ({"options": ["--strict"], "strict": False},
             "?script=scripts/wholegame.txt&strict"),
            ({"options": ["--room", "2"], "extra": ["draw", "frame-times"]},
             "?script=scripts/wholegame.txt&room=2&strict&draw&frame-times"),
        ]
        for arguments, query in cases:
            with self.subTest(**arguments):
                self.assertEqual(webpage.page_query("scripts/wholegame.txt", **arguments), query)

    def test_an_address_is_quoted_and_options_without_a_counterpart_refused(self):
        self.assertEqual(webpage.page_query("a b&c.txt", strict=False), "?script=a+b%26c.txt")
        for options in (["--feed", "x"], ["--room"]):
            with self.subTest(options=options), self.assertRaises(ValueError):
                webpage.page_query("x.txt", options)

    def test_the_options_line_of_every_bundled_script(self):
        scripts = os.path.join(webpage.SOURCE, "sim", "scripts")
        for name in sorted(os.listdir(scripts)):
            if name.endswith(".txt"):
                with self.subTest(name):
                    webpage.page_query("x", webpage.script_options(os.path.join(scripts, name)))


class Server(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.site = os.path.join(self.folder.name, "site")
        self.scripts = os.path.join(self.folder.name, "scripts")
        os.makedirs(self.site)
        os.makedirs(self.scripts)
        self.files = {"index.html": b"<title>x</title>", "plumtwiggle.js": b"var x = 1;\n" * 50,
                      "plumtwiggle.wasm": b"\x00asm" + bytes(range(256)) * 40,
                      "plumtwiggle.data": bytes(5000)}
        for name, body in self.files.items():
            with open(os.path.join(self.site, name), "wb") as f:
                f.write(body)
        with open(os.path.join(self.scripts, "a.txt"), "wb") as f:
            f.write(b"advance 1\n")
        with open(os.path.join(self.folder.name, "secret"), "wb") as f:
            f.write(b"not served")

    def tearDown(self):
        self.folder.cleanup()

    def fetch(self, server, path, encoding=None):
        headers = {"Accept-Encoding": encoding} if encoding else {}
        request = urllib.request.Request(server.url(path), headers=headers)
        try:
            with urllib.request.urlopen(request, timeout=10) as answer:
                return answer.status, answer.headers, answer.read()
        except urllib.error.HTTPError as error:
            return error.code, error.headers, b""

    def test_each_file_with_its_type_uncached_and_compressed_only_when_asked(self):
        types = {"index.html": "text/html", "plumtwiggle.js": "text/javascript",
                 "plumtwiggle.wasm": "application/wasm",
                 "plumtwiggle.data": "application/octet-stream"}
        for compressing in (False, True):
            with browser.SiteServer({"/": self.site}, gzip=compressing) as server:
                for name, kind in types.items():
                    for encoding in (None, "deflate, gzip;q=1.0"):
                        with self.subTest(name=name, server_gzip=compressing, asked=encoding):
                            status, headers, body = self.fetch(server, name, encoding)
                            self.assertEqual(status, 200)
                            self.assertEqual(headers["Content-Type"].split(";")[0], kind)
                            self.assertEqual(headers["Cache-Control"], "no-store")
                            compressed = compressing and encoding is not None
                            self.assertEqual(headers.get("Content-Encoding"),
                                             "gzip" if compressed else None)
                            self.assertEqual(int(headers["Content-Length"]), len(body))
                            self.assertEqual(gzip.decompress(body) if compressed else body,
                                             self.files[name])

    def test_bytes_sent_counts_what_went_out(self):
        with browser.SiteServer({"/": self.site}, gzip=True) as server:
            _, _, plain = self.fetch(server, "plumtwiggle.data")
            _, _, packed = self.fetch(server, "plumtwiggle.data", "gzip")
            self.assertLess(len(packed), len(plain))
            self.assertEqual(server.bytes_sent, {"/plumtwiggle.data": len(plain) + len(packed)})

    def test_mounts_and_nothing_outside_them(self):
        with browser.SiteServer({"/": self.site, "/scripts/": self.scripts}) as server:
            cases = [("scripts/a.txt", 200, b"advance 1\n"),
                     ("index.html?script=scripts/a.txt", 200, self.files["index.html"]),
                     ("scripts/../../secret", 404, b""), ("%2e%2e/secret", 404, b""),
                     ("scripts/b.txt", 404, b""), ("nothing.html", 404, b"")]
            for path, status, body in cases:
                with self.subTest(path):
                    got_status, _, got_body = self.fetch(server, path)
                    self.assertEqual((got_status, got_body), (status, body))
            self.assertTrue(server.url().startswith("http://127.0.0.1:"))

    def test_a_missing_folder_is_named(self):
        with self.assertRaises(FileNotFoundError) as raised:
            browser.SiteServer({"/": os.path.join(self.folder.name, "nowhere")})
        self.assertIn("nowhere", str(raised.exception))

    def test_the_site_check_names_each_missing_file(self):
        os.remove(os.path.join(self.site, "plumtwiggle.wasm"))
        self.assertEqual(webpage.missing_site_files(self.site),
                         [os.path.join(self.site, "plumtwiggle.wasm")])


class FindingTheBrowser(unittest.TestCase):
    def test_a_missing_browser_names_the_packages(self):
        with tempfile.TemporaryDirectory() as empty:
            saved = {k: os.environ.get(k) for k in ("PATH", "PT_CHROMIUM", "PT_CHROMEDRIVER")}
            os.environ["PATH"] = empty
            os.environ.pop("PT_CHROMIUM", None)
            os.environ.pop("PT_CHROMEDRIVER", None)
            try:
                with self.assertRaises(browser.Missing) as raised:
                    browser.find_browser()
                os.environ["PT_CHROMIUM"] = os.path.join(empty, "my-chromium")
                with self.assertRaises(browser.Missing) as named:
                    browser.find_browser()
            finally:
                for key, value in saved.items():
                    if value is None:
                        os.environ.pop(key, None)
                    else:
                        os.environ[key] = value
        self.assertIn("chromium-driver", str(raised.exception))
        self.assertIn("./setup.sh --web", str(raised.exception))
        self.assertIn("PT_CHROMIUM", str(named.exception))
        self.assertIn("my-chromium", str(named.exception))

    def test_the_sandbox_is_left_out_only_for_root(self):
        flags = browser.chromium_flags("/profile")
        self.assertEqual("--no-sandbox" in flags, os.geteuid() == 0)
        self.assertIn("--user-data-dir=/profile", flags)
        self.assertNotIn("--disable-gpu", flags)


class Reports(unittest.TestCase):
    def test_a_difference_names_its_lines_in_both_logs(self):
        runner = ['{"t":0.000,"ev":"a"}', '{"t":0.033,"ev":"b"}', '{"t":0.067,"ev":"c"}']
        page = ['{"t":0.000,"ev":"a"}', '{"t":0.033,"ev":"B"}', '{"t":0.067,"ev":"c"}']
        report = test_page.first_difference_report(runner, page, "x.txt")
        self.assertIn('line 2 expected: {"t":0.033,"ev":"b"}', report)
        self.assertIn('line 2 got:      {"t":0.033,"ev":"B"}', report)
        self.assertNotIn("line 1", report)
        short = test_page.first_difference_report(runner, runner[:2], "x.txt")
        self.assertIn("line 3 expected, missing", short)

    def test_compare_logs_fails_on_any_difference_and_keeps_both(self):
        with tempfile.TemporaryDirectory() as out:
            test_page.compare_logs(["a"], ["a"], "same", out, "same")
            for page in (["b"], ["a", "a"], []):
                with self.subTest(page=page), self.assertRaises(test_page.Failure):
                    test_page.compare_logs(["a"], page, "differs", out, "differs")
            with open(os.path.join(out, "differs.page.jsonl"), encoding="utf-8") as f:
                self.assertEqual(f.read(), "")
            with open(os.path.join(out, "same.runner.jsonl"), encoding="utf-8") as f:
                self.assertEqual(f.read(), "a\n")

    def test_settings_difference_names_each_key(self):
        def dump(values):
            return [json.dumps({"t": 0, "ev": "settings", "values": values})]

        cases = [
            ({"a": True, "b": 1}, {"a": True, "b": 1}, []),
            ({"a": True}, {"a": False}, ["  a: runner true, page false"]),
            ({"a": True}, {}, ["  a: runner true, page null"]),
            ({}, {"z": "x"}, ['  z: runner null, page "x"']),
        ]
        for runner, page, lines in cases:
            with self.subTest(runner=runner, page=page):
                self.assertEqual(test_page.settings_difference(
                    test_page.settings_values(dump(runner)),
                    test_page.settings_values(dump(page))), lines)
        self.assertIn("the page's log", test_page.settings_difference({}, None)[0])

    def test_the_last_game_time(self):
        self.assertEqual(webpage.last_game_time(['{"t":1.5,"ev":"a"}', '{"t":2.25,"ev":"b"}',
                                                 "not json"]), 2.25)
        with self.assertRaises(ValueError):
            webpage.last_game_time(["no"])

    def test_every_fourth_keeps_every_fourth_pixel_of_every_fourth_row(self):
        picture = Picture(9, 5, bytes(v for i in range(45) for v in (i, i, i)))
        small = test_page.every_fourth(picture)
        self.assertEqual((small.width, small.height), (3, 2))
        self.assertEqual(small.pixels[0::3], bytes([0, 4, 8, 36, 40, 44]))


if __name__ == "__main__":
    unittest.main()
