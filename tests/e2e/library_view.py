#!/usr/bin/env python3
"""What the library home of the running program shows, read from its item
report (VORLANE_ITEM_REPORT, written on SIGUSR1) and from screenshots, and
checked against the library the end-to-end check generated (library.tsv of
make-library.sh). Used by library.sh; each command prints what it saw.

  library_view.py tab REPORT N
      the screen position of tab button N (its centre): "X Y"
  library_view.py name N
      the name of tab N: history, albums, shows or films
  library_view.py settled REPORT N
      exits 0 when page N has come to rest and its query has answered
  library_view.py indexed DATA_DIR FOLDER...
      exits 0 once the index in DATA_DIR records every FOLDER as indexed
  library_view.py page REPORT MANIFEST N [--opened PATH]... [--shot PNG]
      exits 0 when tab N shows the cards it should; prints why not otherwise.
      --opened: the files opened so far, newest first (the history's
      cards, with any songs played after them from their albums); --shot: a screenshot of the screen to check the cards' pixels
"""
import datetime
import json
import os
import sqlite3
import subprocess
import sys
from urllib.parse import unquote, urlparse

TABS = ["history", "albums", "shows", "films"]
CARD_TYPES = {0: "ImageCard", 1: "AlbumCard", 2: "ImageCard", 3: "MovideCard"}
IMAGE_READY, IMAGE_LOADING = 1, 2
# The index names the newest two years in words (the program's clock is ours).
THIS_YEAR = datetime.date.today().year


def year_label(year):
    year = int(year)
    return {THIS_YEAR: "This year", THIS_YEAR - 1: "Last year"}.get(year, str(year))


class Item:
    def __init__(self, entry, parent=None):
        self.type = entry["type"]
        self.name = entry.get("objectName", "")
        self.x, self.y, self.w, self.h = entry["x"], entry["y"], entry["width"], entry["height"]
        self.text = entry.get("text")
        self.source = entry.get("source")
        self.status = entry.get("status")
        self.parent = parent
        self.children = [Item(child, self) for child in entry.get("children", [])]

    def walk(self):
        yield self
        for child in self.children:
            yield from child.walk()

    def find(self, name=None, type_=None):
        return [i for i in self.walk() if (name is None or i.name == name) and (type_ is None or i.type == type_)]

    def inside(self, other):
        return (self.x >= other.x and self.y >= other.y and self.x + self.w <= other.x + other.w
                and self.y + self.h <= other.y + other.h)

    def texts(self):
        return [i.text for i in self.walk() if i.type == "QQuickText" and i.text]

    def picture(self):
        """The card's own picture: the first image under it (the fallback
        picture is a second image, shown only when the first fails)."""
        images = [i for i in self.walk() if i.status is not None]
        return images[0] if images else None

    def __repr__(self):
        return f"{self.type}({self.x},{self.y} {self.w}x{self.h})"


def load_report(path):
    with open(path) as f:
        report = json.load(f)
    root = Item({"type": "window", "x": 0, "y": 0, "width": report["window"]["width"],
                 "height": report["window"]["height"], "children": report["items"]})
    return root, report["window"]


def path_of(source):
    """The file a picture shows: a local file, or the index's picture of a
    file (image://<provider>/<percent-encoded path>)."""
    url = urlparse(source)
    if url.scheme == "file":
        return unquote(url.path)
    if url.scheme == "image":
        return unquote(url.path[1:])
    return None


def read_manifest(path):
    rows = []
    with open(path) as f:
        for line in f:
            kind, file, title, album, albumartist, year, seconds = line.rstrip("\n").split("\t")
            rows.append(dict(kind=kind, path=file, title=title, album=album, albumartist=albumartist, year=year))
    return rows


def cmd_tab(report, n):
    root, window = load_report(report)
    tabs = root.find(name=f"tab{n}")
    if not tabs:
        sys.exit(f"no tab{n} in the report")
    t = tabs[0]
    print(window["x"] + t.x + t.w // 2, window["y"] + t.y + t.h // 2)


def cmd_settled(report, n):
    root, _ = load_report(report)
    pages, page = root.find(name="pages"), root.find(name=f"page{n}")
    sys.exit(0 if pages and page and (page[0].x, page[0].y) == (pages[0].x, pages[0].y)
             and not page[0].find(name="spinner") else 1)


def cmd_indexed(data_dir, folders):
    db = os.path.join(data_dir, "index.db")
    if not os.path.exists(db):
        sys.exit("no index yet")
    try:
        con = sqlite3.connect(f"file:{db}?mode=ro", uri=True, timeout=5)
        done = {row[0].rstrip("/") for row in con.execute("SELECT path FROM folders")}
        files = con.execute("SELECT count(*) FROM media").fetchone()[0]
        con.close()
    except sqlite3.Error as e:
        sys.exit(f"index not readable yet: {e}")
    missing = [f for f in folders if f.rstrip("/") not in done]
    print(f"{files} files in the index; folders not indexed yet: {missing}")
    sys.exit(1 if missing else 0)


class PageCheck:
    def __init__(self, report, manifest, n, opened, shot):
        self.root, self.window = load_report(report)
        self.rows = read_manifest(manifest)
        self.n, self.opened, self.shot = n, opened, shot
        self.problems = []
        self.drawn = []  # (colours, lit fraction) of each card on the screen

    def fail(self, text):
        self.problems.append(text)

    def run(self):
        """Returns a one-line description of what the tab shows; the
        problems found are in self.problems."""
        n = self.n
        pages = self.root.find(name="pages")
        page = self.root.find(name=f"page{n}")
        if not pages or not page:
            self.fail(f"page{n} is not shown")
            return "nothing"
        pages, page = pages[0], page[0]
        if (page.x, page.y) != (pages.x, pages.y):
            self.fail(f"page{n} is still moving (at y {page.y}, the page area at {pages.y})")
        if page.find(name="spinner"):
            self.fail("the spinner is shown")
        if page.find(name="emptyIcon"):
            self.fail("the empty-state icon is shown")
        # What lies in the page area: its cards and headings, top to bottom.
        cards = sorted((c for c in page.walk() if c.type in CARD_TYPES.values()), key=lambda c: (c.y, c.x))
        headings = sorted(page.find(type_="GroupHeading"), key=lambda h: h.y)
        whole = [c for c in cards if c.inside(pages)]
        names = [" ".join(h.texts()) if h.texts() else "" for h in headings]
        seen = f"{len(cards)} cards ({len(whole)} whole), headings {names}"

        wrong = {c.type for c in cards} - {CARD_TYPES[n]}
        if wrong:
            self.fail(f"cards of the wrong kind: {sorted(wrong)}")
        if not whole:
            self.fail("no card is shown whole")
        # A heading with room below it has cards under it.
        for i, h in enumerate(headings):
            below = headings[i + 1].y if i + 1 < len(headings) else pages.y + pages.h
            if h.y + h.h + 40 < pages.y + pages.h and not [c for c in cards if h.y < c.y < below]:
                self.fail(f"heading {names[i]!r} has no cards under it")
        for c in whole:
            pic = c.picture()
            if pic is None:
                self.fail(f"{c} has no picture")
            elif pic.status == IMAGE_LOADING:
                self.fail(f"{c} is still loading its picture")
            elif pic.status != IMAGE_READY:
                self.fail(f"{c} could not show its picture ({pic.source}, status {pic.status})")
        [self.history, self.albums, self.shows, self.films][n](cards, whole, headings, names)
        if self.shot and not self.problems:
            self.pixels(whole)
        return seen

    def heading_above(self, card, headings, names):
        above = [name for h, name in zip(headings, names) if h.y < card.y]
        return above[-1] if above else None

    def history(self, cards, whole, headings, names):
        shown = [path_of(c.picture().source) if c.picture() else None for c in cards]
        # The opened files, newest first; the player may have gone on to the
        # next songs of their albums since, which are in the history too.
        opened = [p for p in shown if p in self.opened]
        folders = {os.path.dirname(p) for p in self.opened}
        others = [p for p in shown if p not in self.opened and os.path.dirname(p or "") not in folders]
        if opened != self.opened or others:
            self.fail(f"the history shows {shown}, expected the opened files {self.opened}")
        if names and names != [" "]:
            self.fail(f"the history's heading is {names}, expected one untitled group")

    def albums(self, cards, whole, headings, names):
        albums = {}
        for r in self.rows:
            if r["kind"] == "song":
                albums[r["album"]] = r
        years = sorted({int(r["year"]) for r in albums.values()}, reverse=True)
        expected = [year_label(y) for y in years]
        if names and names != expected[:len(names)]:
            self.fail(f"album headings {names}, expected the years newest first {expected[:len(names)]}")
        for c in whole:
            texts = c.texts()
            album = next((t for t in texts if t in albums), None)
            if album is None:
                self.fail(f"album card with texts {texts} names no album of the library")
                continue
            want = albums[album]
            if want["albumartist"] not in texts:
                self.fail(f"album card {album!r} shows {texts}, expected its album artist {want['albumartist']!r}")
            if self.heading_above(c, headings, names) != year_label(want["year"]):
                self.fail(f"album card {album!r} is under heading {self.heading_above(c, headings, names)!r},"
                          f" expected {year_label(want['year'])!r}")
        # The newest year's albums all stand in the first row.
        if names:
            first = sorted(a for a, r in albums.items() if year_label(r["year"]) == names[0])
            row = sorted(t for c in whole if self.heading_above(c, headings, names) == names[0]
                         for t in c.texts() if t in albums)
            if row != first:
                self.fail(f"under {names[0]!r} the albums {row}, expected {first}")

    def shows(self, cards, whole, headings, names):
        folders = {os.path.basename(os.path.dirname(r["path"])) for r in self.rows
                   if r["kind"] in ("picture", "clip", "film")}
        for name in names:
            if name not in folders:
                self.fail(f"shows heading {name!r} names no folder of pictures or videos")
        files = {r["path"] for r in self.rows if r["kind"] in ("picture", "clip", "film")}
        for c in whole:
            path = path_of(c.picture().source) if c.picture() else None
            if path not in files:
                self.fail(f"shows card of {path!r}, not a picture or video of the library")
            elif os.path.basename(os.path.dirname(path)) != self.heading_above(c, headings, names):
                self.fail(f"shows card of {path!r} under heading {self.heading_above(c, headings, names)!r}")

    def films(self, cards, whole, headings, names):
        films = {r["title"]: r for r in self.rows if r["kind"] == "film"}
        expected = [year_label(r["year"]) for r in sorted(films.values(), key=lambda r: -int(r["year"]))]
        if names and names != expected[:len(names)]:
            self.fail(f"film headings {names}, expected {expected[:len(names)]}")
        for c in whole:
            title = next((t for t in c.texts() if t in films), None)
            if title is None:
                self.fail(f"film card with texts {c.texts()} names no film of the library")
            elif self.heading_above(c, headings, names) != year_label(films[title]["year"]):
                self.fail(f"film card {title!r} under heading {self.heading_above(c, headings, names)!r}")

    def pixels(self, whole):
        """Each card shown whole is drawn: its area on the screen is mostly
        not the black page and holds many colours (a picture, not a flat
        box or a few letters)."""
        for c in whole:
            pic = c.picture()
            x, y = self.window["x"] + pic.x, self.window["y"] + pic.y
            crop = ["convert", self.shot, "-crop", f"{pic.w}x{pic.h}+{x}+{y}", "+repage"]
            colours = int(subprocess.run(crop + ["-format", "%k", "info:"], capture_output=True, text=True,
                                         check=True).stdout)
            lit = float(subprocess.run(crop + ["-colorspace", "Gray", "-threshold", "6%", "-format", "%[fx:mean]",
                                               "info:"], capture_output=True, text=True, check=True).stdout)
            self.drawn.append((colours, lit))
            if colours < 100 or lit < 0.25:
                self.fail(f"on the screen {c} shows {colours} colours, {lit:.0%} of it lit")


def cmd_page(argv):
    report, manifest, n = argv[0], argv[1], int(argv[2])
    opened, shot, rest = [], None, argv[3:]
    while rest:
        flag, value, rest = rest[0], rest[1], rest[2:]
        if flag == "--opened":
            opened.append(value)
        elif flag == "--shot":
            shot = value
        else:
            sys.exit(f"unknown option {flag}")
    check = PageCheck(report, manifest, n, opened, shot)
    seen = check.run()
    if check.drawn:
        seen += ", on the screen at least {} colours and {:.0%} lit a card".format(
            min(c for c, _ in check.drawn), min(lit for _, lit in check.drawn))
    print(f"{TABS[n]}: {seen}")
    for p in check.problems:
        print(f"  {p}")
    sys.exit(1 if check.problems else 0)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    cmd, argv = sys.argv[1], sys.argv[2:]
    if cmd == "tab":
        cmd_tab(argv[0], int(argv[1]))
    elif cmd == "name":
        print(TABS[int(argv[0])])
    elif cmd == "settled":
        cmd_settled(argv[0], int(argv[1]))
    elif cmd == "indexed":
        cmd_indexed(argv[0], argv[1:])
    elif cmd == "page":
        cmd_page(argv)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
