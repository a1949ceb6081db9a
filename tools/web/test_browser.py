#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Tests of the browser harness with a real headless Chromium, on a fixture page of its own
(tools/web/fixtures/page.html): the viewport and screenshot, the waits, what a failing page
reports, and the profile kept across a restart of the browser.

    python3 tools/web/test_browser.py

Exits with status 77 (ctest's skip) when Chromium or chromedriver is not installed.
"""

import json
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
# Nothing compiled is left beside the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
import browser  # noqa: E402
import pictures  # noqa: E402
import webpage  # noqa: E402

FIXTURES = os.path.join(HERE, "fixtures")
BACKGROUND = (12, 34, 56)
CANVAS = (200, 100, 50)  # cleared through WebGL, at (100, 50), 200 x 100


class WithABrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="pt-browser-test-")
        cls.server = browser.SiteServer({"/": FIXTURES}).__enter__()
        cls.browser = browser.Browser(work=os.path.join(cls.work.name, "first")).start()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.__exit__(None, None, None)
        cls.work.cleanup()

    def url(self, query):
        return self.server.url("page.html" + query)

    def test_the_screenshot_is_the_viewport_at_the_window_size(self):
        self.browser.open(self.url("?x"))
        self.browser.wait_for("return window.plumtwiggleFirstFrame", what="the first frame")
        shot = pictures.decode_png(self.browser.screenshot(), "the fixture's screenshot")
        self.assertEqual((shot.width, shot.height), browser.WINDOW)
        cases = [((0, 0), BACKGROUND), ((959, 699), BACKGROUND), ((99, 60), BACKGROUND),
                 ((100, 50), CANVAS), ((299, 149), CANVAS), ((200, 100), CANVAS),
                 ((300, 100), BACKGROUND)]
        for (x, y), colour in cases:
            with self.subTest(x=x, y=y):
                self.assertEqual(shot.pixel(x, y), colour)
        self.assertEqual(pictures.brightest_outside(shot, (100, 50, 200, 100)), max(BACKGROUND))

    def test_a_script_run_gives_its_log(self):
        lines = webpage.play_in_page(self.browser, self.url("?read"), timeout=30)
        self.assertEqual(len(lines), 1)
        self.assertIn("kept", json.loads(lines[0]))

    def test_a_failing_page_is_reported_with_its_title_and_console(self):
        with self.assertRaises(webpage.PageError) as raised:
            webpage.play_in_page(self.browser, self.url("?fail"), timeout=30)
        self.assertIn("'error: on purpose'", str(raised.exception))
        self.assertIn("the fixture fails on purpose", str(raised.exception))

    def test_a_page_that_never_ends_runs_out_of_time(self):
        with self.assertRaises(webpage.PageError) as raised:
            webpage.play_in_page(self.browser, self.url("?never"), timeout=1)
        self.assertIn("not reached in 1 s", str(raised.exception))
        self.assertIn("'loading'", str(raised.exception))

    def test_execute_takes_arguments_and_returns_values(self):
        self.browser.open(self.url("?x"))
        self.assertEqual(self.browser.execute("return [arguments[0] + 1, arguments[1]]", 41, "a"),
                         [42, "a"])
        with self.assertRaises(browser.BrowserError):
            self.browser.execute("throw new Error('thrown in the page')")


class KeptProfile(unittest.TestCase):
    def test_storage_survives_a_restart_on_its_profile_and_no_other(self):
        with tempfile.TemporaryDirectory(prefix="pt-browser-test-") as work, \
                browser.SiteServer({"/": FIXTURES}) as server:
            page = server.url("page.html")
            profile = os.path.join(work, "profile")
            with browser.Browser(profile=profile, work=os.path.join(work, "a")) as first:
                webpage.play_in_page(first, page + "?write=kept-value", timeout=30)
                first.restart()
                again = webpage.play_in_page(first, page + "?read", timeout=30)
            with browser.Browser(profile=profile, work=os.path.join(work, "b")) as later:
                later_again = webpage.play_in_page(later, page + "?read", timeout=30)
            with browser.Browser(work=os.path.join(work, "c")) as other:
                fresh = webpage.play_in_page(other, page + "?read", timeout=30)
        self.assertEqual(json.loads(again[0]), {"kept": "kept-value"})
        self.assertEqual(json.loads(later_again[0]), {"kept": "kept-value"})
        self.assertEqual(json.loads(fresh[0]), {"kept": None})


if __name__ == "__main__":
    try:
        browser.find_browser()
    except browser.Missing as missing:
        print(f"SKIP: {missing}")
        sys.exit(browser.SKIP_STATUS)
    unittest.main()
