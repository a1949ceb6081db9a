# SPDX-License-Identifier: MIT
"""check_metainfo.py's own tests: the metadata as configured passes, and each fault the check is
for is named. python3 -B -m unittest packaging/test_check_metainfo.py, from the repository root."""

import importlib.util
import shutil
import struct
import tempfile
import unittest
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
found = importlib.util.spec_from_file_location("check_metainfo", HERE / "check_metainfo.py")
check_metainfo = importlib.util.module_from_spec(found)
found.loader.exec_module(check_metainfo)


def png(width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IEND", b"")


class CheckMetainfo(unittest.TestCase):
    def setUp(self):
        self.source = Path(tempfile.mkdtemp(prefix="check-metainfo-"))
        self.addCleanup(shutil.rmtree, self.source)
        (self.source / "packaging").mkdir()
        for name in ("changelog", "plumtwiggle.desktop"):
            shutil.copy(HERE / name, self.source / "packaging" / name)
        shutil.copytree(HERE.parent / "docs/screenshots", self.source / "docs/screenshots")
        self.text = (HERE / "metainfo.xml.in").read_text(encoding="utf-8").replace(
            "@PT_APP_PACKAGE_ID@", "com.quorrelfen.plumtwiggle")

    def problems(self, text):
        metainfo = self.source / "com.quorrelfen.plumtwiggle.metainfo.xml"
        metainfo.write_text(text, encoding="utf-8")
        return check_metainfo.problems(metainfo, self.source)

    def test_the_configured_metadata_passes(self):
        self.assertEqual(self.problems(self.text), [])

    def test_each_fault_is_named(self):
        cases = [
            # (what, change to the text, change to the source tree, words the problem has)
            ("a release date AppStream does not read",
             lambda t: t.replace('date="2026-12-23"', 'date="23 Dec 2026"'),
             None, "appstreamcli validate refuses it"),
            ("an OARS value OARS does not have",
             lambda t: t.replace(">moderate</content_attribute>", ">some</content_attribute>"),
             None, "content rating: money-advertising is 'some', expected one of none, mild"),
            ("an OARS attribute left out",
             lambda t: t.replace('<content_attribute id="social-chat">none</content_attribute>',
                                 ""),
             None, "content rating: no value for social-chat"),
            ("an attribute OARS does not have",
             lambda t: t.replace('id="money-advertising"', 'id="money-adverts"'),
             None, "content rating: money-adverts is not an OARS 1.1 attribute"),
            ("an older rating",
             lambda t: t.replace('type="oars-1.1"', 'type="oars-1.0"'),
             None, 'expected one <content_rating type="oars-1.1">'),
            ("a screenshot not in docs/screenshots",
             lambda t: t.replace("screenshots/gate.png", "screenshots/gates.png"),
             None, "there is no docs/screenshots/gates.png"),
            ("a screenshot of another size",
             None, lambda s: (s / "docs/screenshots/gate.png").write_bytes(png(800, 600)),
             "the file says 960x700, docs/screenshots/gate.png is 800x600"),
            ("a screenshot elsewhere",
             lambda t: t.replace("https://plumtwiggle.example/screenshots/kitchen.png",
                                 "https://elsewhere.example/kitchen.png"),
             None, "expected an address under https://plumtwiggle.example/screenshots/"),
            ("a menu entry not installed",
             lambda t: t.replace(">plumtwiggle.desktop<", ">com.quorrelfen.plumtwiggle.desktop<"),
             None, "there is no packaging/com.quorrelfen.plumtwiggle.desktop"),
            ("a changelog ahead of the releases",
             None, lambda s: (s / "packaging/changelog").write_text(
                 "plumtwiggle (1.1.0) unstable; urgency=medium\n\n  * More.\n\n"
                 " -- Plumtwiggle developers <plumtwiggle@example.org>  "
                 "Fri, 05 Feb 2027 12:00:00 +0000\n\n"
                 + (HERE / "changelog").read_text(encoding="utf-8")),
             "the newest release is 1.0.0 of 2026-12-23, packaging/changelog's is 1.1.0 of "
             "2027-02-05"),
        ]
        for what, change_text, change_source, expected in cases:
            with self.subTest(what):
                self.setUp()
                if change_source:
                    change_source(self.source)
                text = change_text(self.text) if change_text else self.text
                self.assertNotEqual(text if change_text else None, self.text)
                found = self.problems(text)
                self.assertTrue(any(expected in problem for problem in found),
                                f"{expected!r} not in {found}")


if __name__ == "__main__":
    unittest.main()
