# SPDX-License-Identifier: MIT
"""Draws the promotion popups' pictures and writes their scene files, and the offline demo
feed: the two documents listing a few made-up apps of ours, with their pictures.

Run from the repository root: python3 tools/make_promotion_content.py
"""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from draw import Canvas  # noqa: E402
from art import DARK, ORANGE, SKY_BOTTOM, SKY_TOP, WHITE, out, write_json  # noqa: E402

# Made-up apps of ours: name, store id, two colours.
APPS = [
    ("Bubble Bath Buddies", "bubblebath", (120, 190, 250, 255), (255, 255, 255, 255)),
    ("Sock Sorter", "socksorter", (250, 160, 190, 255), (255, 240, 120, 255)),
    ("Window Wiper", "windowwiper", (150, 220, 230, 255), (80, 140, 200, 255)),
    ("Dish Dash", "dishdash", (255, 210, 120, 255), (240, 110, 80, 255)),
    ("Garden Tidy", "gardentidy", (150, 215, 120, 255), (90, 150, 70, 255)),
    ("Toy Box Tumble", "toybox", (200, 160, 240, 255), (255, 200, 60, 255)),
    ("Laundry Line", "laundryline", (170, 200, 255, 255), (250, 120, 160, 255)),
]


def cross(path):
    c = Canvas(76, 76)
    c.circle(38, 38, 36, DARK)
    c.circle(38, 38, 31, (240, 80, 80, 255))
    c.line(25, 25, 51, 51, 8, WHITE)
    c.line(51, 25, 25, 51, 8, WHITE)
    c.save(out(path))


def arrow(path, right):
    c = Canvas(80, 80)
    c.circle(40, 40, 38, DARK)
    c.circle(40, 40, 33, ORANGE)
    tip, back = (58, 22) if right else (22, 58)
    c.polygon([(tip, 40), (back, 20), (back, 60)], WHITE)
    c.save(out(path))


def banner_pictures():
    shade = Canvas(16, 16, (40, 20, 60, 150))
    shade.save(out("promotion/bigbanner/shade.png"))
    frame = Canvas(700, 440)
    frame.rounded(0, 0, 700, 440, 36, DARK)
    frame.rounded(10, 10, 690, 430, 28, (255, 236, 200, 255))
    frame.save(out("promotion/bigbanner/frame.png"))
    # The picture shown until a downloaded one replaces it.
    white = Canvas(640, 380)
    white.gradient(SKY_TOP, SKY_BOTTOM)
    for x, y, r in [(120, 110, 50), (320, 190, 80), (520, 120, 46), (230, 290, 30), (450, 300, 36)]:
        white.circle(x, y, r, (255, 255, 255, 140))
        white.ring(x, y, r, 4, (255, 255, 255, 220))
    white.save(out("promotion/bigbanner/white.png"))
    cross("promotion/bigbanner/cross.png")


def more_apps_pictures():
    panel = Canvas(860, 560)
    panel.rounded(0, 0, 860, 560, 40, DARK)
    panel.rounded(10, 10, 850, 550, 32, (255, 244, 225, 255))
    panel.save(out("promotion/moreapps/panel.png"))
    # The tile shown until a downloaded picture replaces it.
    tile = Canvas(200, 150)
    tile.rounded(0, 0, 200, 150, 18, (200, 190, 215, 255))
    tile.rounded(6, 6, 194, 144, 14, (235, 230, 245, 255))
    for x in (70, 100, 130):
        tile.circle(x, 75, 9, (200, 190, 215, 255))
    tile.save(out("promotion/moreapps/tile.png"))
    cross("promotion/moreapps/cross.png")
    arrow("promotion/moreapps/next.png", True)
    arrow("promotion/moreapps/back.png", False)


def app_picture(path, width, height, colours, index):
    base, accent = colours
    c = Canvas(width, height)
    c.rounded(0, 0, width, height, min(width, height) // 8, base)
    s = min(width, height)
    # A little house with a sparkle, in each app's colours.
    cx, cy = width // 2, height // 2 + s // 12
    c.polygon([(cx - s // 4, cy - s // 12), (cx, cy - s // 3), (cx + s // 4, cy - s // 12)], DARK)
    c.rect(cx - s // 5, cy - s // 12, cx + s // 5, cy + s // 4, accent)
    c.rect(cx - s // 20, cy + s // 10, cx + s // 20, cy + s // 4, DARK)
    for k in range(index % 3 + 1):
        c.circle(width // 6 + k * s // 8, height // 5, s // 24, WHITE)
    c.save(out(path))


def banner_scene():
    seen = [{"frame": 0, "value": True}, {"frame": 29, "value": True},
            {"frame": 30, "value": False}, {"frame": 32, "value": False}]
    grow = [{"frame": 0, "value": 0.2}, {"frame": 20, "value": 1}]
    write_json("promotion/BigBannerland.csb", {
        "root": {"name": "BigBannerland", "children": [
            {"name": "shade", "kind": "sprite", "picture": "promotion/bigbanner/shade.png",
             "position": [480, 320], "scale": [60, 40]},
            {"name": "frame", "kind": "sprite", "picture": "promotion/bigbanner/frame.png",
             "position": [480, 320]},
            {"name": "white", "kind": "sprite", "picture": "promotion/bigbanner/white.png",
             "position": [480, 320]},
            {"name": "cross", "kind": "sprite", "picture": "promotion/bigbanner/cross.png",
             "position": [815, 525]},
        ]},
        "timeline": {
            "duration": 40,
            "animations": [{"name": "ShowAdd", "start": 0, "end": 20},
                           {"name": "Empty", "start": 30, "end": 32}],
            "tracks": [{"node": n, "property": "visible", "keys": seen}
                       for n in ("shade", "frame", "white", "cross")] +
                      [{"node": n, "property": "scale", "keys": grow} for n in ("frame", "white")],
        },
    })


# Tile places: page one holds tiles 0 to 5, page two tiles 6 to 10.
TILE_PLACES = [(250, 420), (480, 420), (710, 420), (250, 230), (480, 230), (710, 230),
               (250, 420), (480, 420), (710, 420), (365, 230), (595, 230)]


def more_apps_scene():
    def keys(*frames_values):
        return [{"frame": f, "value": v} for f, v in frames_values]
    page_one = keys((0, True), (19, True), (20, False), (40, False), (42, False))
    page_two = keys((0, False), (19, False), (20, True), (39, True), (40, False), (42, False))
    always = keys((0, True), (39, True), (40, False), (42, False))
    children = [
        {"name": "panel", "kind": "sprite", "picture": "promotion/moreapps/panel.png",
         "position": [480, 320]},
        {"name": "crossbtn", "kind": "sprite", "picture": "promotion/moreapps/cross.png",
         "position": [885, 575]},
        {"name": "nextbtn", "kind": "sprite", "picture": "promotion/moreapps/next.png",
         "position": [885, 320]},
        {"name": "backbtn", "kind": "sprite", "picture": "promotion/moreapps/back.png",
         "position": [75, 320], "visible": False},
    ]
    tracks = [{"node": "panel", "property": "visible", "keys": always},
              {"node": "crossbtn", "property": "visible", "keys": always},
              {"node": "nextbtn", "property": "visible", "keys": page_one},
              {"node": "backbtn", "property": "visible", "keys": page_two}]
    for i, (x, y) in enumerate(TILE_PLACES):
        children.append({"name": "exitAd_%d" % i, "kind": "sprite",
                         "picture": "promotion/moreapps/tile.png", "position": [x, y],
                         "visible": i < 6})
        tracks.append({"node": "exitAd_%d" % i, "property": "visible",
                       "keys": page_one if i < 6 else page_two})
    write_json("promotion/moreappPromotionland.csb", {
        "root": {"name": "moreappPromotionland", "children": children},
        "timeline": {
            "duration": 50,
            "animations": [{"name": "showScreen", "start": 0, "end": 10},
                           {"name": "nextScreen", "start": 20, "end": 30},
                           {"name": "Empty", "start": 40, "end": 42}],
            "tracks": tracks,
        },
    })


def feed():
    """The offline demo feed. Picture URLs are relative to the feed's folder."""
    big = ['<?xml version="1.0" encoding="UTF-8"?>', "<bigbanner>"]
    for i, (name, store_id, colours, _) in enumerate(APPS[:2]):
        big += ["  <app>",
                "    <name>%s</name>" % name,
                "    <portrait>pictures/%s-portrait.png</portrait>" % store_id,
                "    <landscape>pictures/%s-landscape.png</landscape>" % store_id,
                "    <link>market://details?id=com.plumtwiggle.%s</link>" % store_id,
                "    <showAd>1</showAd>",
                "  </app>"]
        app_picture("promotion/feed/pictures/%s-portrait.png" % store_id, 240, 400,
                    (colours, APPS[i][3]), i)
        app_picture("promotion/feed/pictures/%s-landscape.png" % store_id, 640, 380,
                    (colours, APPS[i][3]), i)
    big.append("</bigbanner>")
    with open(out("promotion/feed/mobileGameAd.xml"), "w") as f:
        f.write("\n".join(big) + "\n")

    more = ['<?xml version="1.0" encoding="UTF-8"?>', "<moreapps>"]
    for i, (name, store_id, colours, accent) in enumerate(APPS):
        more += ["  <app>",
                 "    <name>%s</name>" % name,
                 "    <image>pictures/%s-tile.png</image>" % store_id,
                 "    <link>market://details?id=com.plumtwiggle.%s</link>" % store_id,
                 "    <showAd>1</showAd>",
                 "  </app>"]
        app_picture("promotion/feed/pictures/%s-tile.png" % store_id, 200, 150,
                    (colours, accent), i)
    more.append("</moreapps>")
    with open(out("promotion/feed/mobileGameAd2.xml"), "w") as f:
        f.write("\n".join(more) + "\n")


if __name__ == "__main__":
    banner_pictures()
    more_apps_pictures()
    banner_scene()
    more_apps_scene()
    feed()
