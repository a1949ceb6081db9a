#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks the AppStream metadata a build installs (share/metainfo/ID.metainfo.xml):
appstreamcli's verdict, offline and pedantic, then what it does not check: the content rating
gives every OARS 1.1 attribute a value of OARS's (appstreamcli takes unknown ones), each
screenshot's picture is one of docs/screenshots/ at the size the file gives, the menu entry it
launches is the one installed, and its newest release is the package's (packaging/changelog).
    python3 packaging/check_metainfo.py METAINFO SOURCE_DIR
Status 1 names what is wrong."""

import re
import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path
from urllib.parse import urlparse

# Where the project's site serves docs/screenshots/.
SCREENSHOTS_URL = "https://plumtwiggle.example/screenshots/"


# OARS 1.1's attributes; a parent reads an attribute left out as "none", so each is written out.
OARS_ATTRIBUTES = (
    "violence-cartoon violence-fantasy violence-realistic violence-bloodshed violence-sexual "
    "violence-desecration violence-slavery violence-worship drugs-alcohol drugs-narcotics "
    "drugs-tobacco sex-nudity sex-themes sex-homosexuality sex-prostitution sex-adultery "
    "sex-appearance language-profanity language-humor language-discrimination social-chat "
    "social-info social-audio social-location social-contacts money-purchasing money-gambling "
    "money-advertising").split()
OARS_VALUES = ("none", "mild", "moderate", "intense")


def rating_problems(root):
    ratings = root.findall("content_rating")
    if len(ratings) != 1 or ratings[0].get("type") != "oars-1.1":
        return ['expected one <content_rating type="oars-1.1">']
    found = []
    given = {}
    for attribute in ratings[0].findall("content_attribute"):
        name, value = attribute.get("id"), (attribute.text or "").strip()
        if name not in OARS_ATTRIBUTES:
            found.append(f"content rating: {name} is not an OARS 1.1 attribute")
        elif name in given:
            found.append(f"content rating: {name} is rated twice")
        if value not in OARS_VALUES:
            found.append(f"content rating: {name} is {value!r}, expected one of "
                         + ", ".join(OARS_VALUES))
        given[name] = value
    missing = [name for name in OARS_ATTRIBUTES if name not in given]
    if missing:
        found.append("content rating: no value for " + ", ".join(missing))
    return found


def png_size(path):
    with open(path, "rb") as picture:
        head = picture.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def newest_changelog_entry(changelog):
    """(version, date as YYYY-MM-DD) of the changelog's first entry."""
    text = changelog.read_text(encoding="utf-8")
    version = re.match(r"\S+ \(([^)]+)\)", text)
    trailer = re.search(r"^ -- .*?  \w{3}, (\d{1,2}) (\w{3}) (\d{4}) ", text, re.MULTILINE)
    if not version or not trailer:
        return None
    months = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split()
    day, month, year = trailer.groups()
    return version.group(1), f"{year}-{months.index(month) + 1:02d}-{int(day):02d}"


def problems(metainfo, source):
    found = []
    appstreamcli = shutil.which("appstreamcli")
    if not appstreamcli:
        return ["appstreamcli is not installed (apt-get install appstream; setup.sh does)"]
    verdict = subprocess.run(
        [appstreamcli, "validate", "--no-net", "--pedantic", "--strict", "--explain", str(metainfo)],
        capture_output=True, text=True)
    if verdict.returncode != 0:
        found.append(f"appstreamcli validate refuses it:\n{verdict.stdout}{verdict.stderr}")

    try:
        root = ElementTree.parse(metainfo).getroot()
    except ElementTree.ParseError as error:
        return found + [f"not XML: {error}"]

    found += rating_problems(root)

    images = root.findall("screenshots/screenshot/image")
    if not images:
        found.append("no screenshots")
    for image in images:
        url = (image.text or "").strip()
        if not url.startswith(SCREENSHOTS_URL):
            found.append(f"screenshot {url}: expected an address under {SCREENSHOTS_URL}")
            continue
        picture = source / "docs/screenshots" / Path(urlparse(url).path).name
        if not picture.is_file():
            found.append(f"screenshot {url}: there is no {picture.relative_to(source)}")
            continue
        size = png_size(picture)
        said = (int(image.get("width", "0")), int(image.get("height", "0")))
        if size != said:
            found.append(f"screenshot {url}: the file says {said[0]}x{said[1]}, "
                         f"{picture.relative_to(source)} is "
                         + (f"{size[0]}x{size[1]}" if size else "not a PNG picture"))

    for launchable in root.findall("launchable[@type='desktop-id']"):
        entry = source / "packaging" / (launchable.text or "").strip()
        if not entry.is_file():
            found.append(f"launchable {launchable.text}: there is no {entry.relative_to(source)}")

    releases = root.findall("releases/release")
    expected = newest_changelog_entry(source / "packaging/changelog")
    if expected is None:
        found.append("packaging/changelog: expected a first entry \"plumtwiggle (VERSION) ...\" "
                     "with its \" -- NAME <MAIL>  DAY, DD MON YYYY ...\" line")
    elif not releases:
        found.append(f"no releases: expected {expected[0]} of {expected[1]} (packaging/changelog)")
    else:
        newest = (releases[0].get("version"), releases[0].get("date"))
        if newest != expected:
            found.append(f"the newest release is {newest[0]} of {newest[1]}, packaging/changelog's "
                         f"is {expected[0]} of {expected[1]}")
    return found


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    metainfo, source = Path(sys.argv[1]), Path(sys.argv[2]).resolve()
    found = problems(metainfo, source)
    for problem in found:
        print(f"check_metainfo: {metainfo.name}: {problem}", file=sys.stderr)
    if not found:
        print(f"check_metainfo: {metainfo.name} is valid")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
