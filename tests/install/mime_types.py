#!/usr/bin/env python3
"""Checks the MIME types Vorlane claims: the one list of them
(packaging/media-types.txt), the desktop entry made from it, the extension
table of the index and the application (media_extensions.h), and the MIME
databases the list is drawn from (shared-mime-info's freedesktop.org.xml and
KDE Frameworks' kde5.xml), each read from its own package file when it is
installed, so that what else is installed changes nothing:
- the desktop entry's MimeType is the list's claimed types, each once;
- every line of the list is a type given once, for extensions of the table;
- every type a database gives an extension of the table is in the list,
  claimed or declined, and the list's extensions for it include that one;
- every extension of the table that a database knows as audio, video or
  image has a claimed type (no media the program plays is left out).
Prints what is wrong and exits 1, or exits 0.
Usage: mime_types.py DESKTOP_FILE media-types.txt media_extensions.h [PACKAGE_XML...]"""
import re
import sys
import xml.etree.ElementTree as ET

MEDIA = ("audio/", "video/", "image/")
NS = "{http://www.freedesktop.org/standards/shared-mime-info}"


def table_extensions(header):
    text = open(header, encoding="utf-8").read()
    found = set()
    for name in ("pictures", "audio", "video"):
        block = re.search(name + r"\s*=\s*\{(.*?)\};", text, re.S)
        if not block:
            sys.exit(f"no list '{name}' in {header}")
        found.update(re.findall(r'"([^"]+)"', block.group(1)))
    return found


def read_list(path):
    """[(type, claimed, {extensions})] in the list's order; exits on a line
    it cannot read."""
    entries = []
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        fields = line.split("#", 1)[0].split()
        if not fields:
            continue
        if len(fields) < 3 or fields[1] not in ("claim", "decline") or "/" not in fields[0]:
            sys.exit(f"{path}:{number}: not a type, claim or decline and extensions: {line.strip()}")
        entries.append((fields[0], fields[1] == "claim", set(fields[2:])))
    return entries


def package_types(path):
    """{extension: {type}} of the simple globs ("*.ext") of a MIME package
    file, extensions in lower case."""
    types = {}
    for mime in ET.parse(path).getroot().iter(NS + "mime-type"):
        for glob in mime.iter(NS + "glob"):
            match = re.fullmatch(r"\*\.([A-Za-z0-9]+)", glob.get("pattern", ""))
            if match:
                types.setdefault(match.group(1).lower(), set()).add(mime.get("type"))
    return types


def listed_types(desktop):
    for line in open(desktop, encoding="utf-8"):
        if line.startswith("MimeType="):
            return [t for t in line.strip()[len("MimeType="):].split(";") if t]
    return []


def problems(desktop_types, entries, extensions, databases):
    """databases: {name: {extension: {type}}}"""
    found = []
    claimed = [mime for mime, claim, _ in entries if claim]
    for mime in sorted(set(claimed) - set(desktop_types)):
        found.append(f"the desktop entry does not list {mime}, which the list claims")
    for mime in sorted(set(desktop_types) - set(claimed)):
        found.append(f"the desktop entry lists {mime}, which the list does not claim")
    if not found and desktop_types != claimed:
        found.append("the desktop entry lists the claimed types in another order, or one twice")
    by_type = {}
    for mime, claim, exts in entries:
        if mime in by_type:
            found.append(f"{mime} stands in the list twice")
        by_type[mime] = (claim, exts)
        for ext in sorted(exts - extensions):
            found.append(f"{mime} is listed for .{ext}, which the table does not open")
    for name, types in sorted(databases.items()):
        for ext in sorted(extensions):
            for mime in sorted(types.get(ext, ())):
                if mime not in by_type:
                    found.append(f".{ext} ({mime}, from {name}) is not in the list: claim or decline it")
                elif ext not in by_type[mime][1]:
                    found.append(f".{ext} ({mime}, from {name}): the list does not name .{ext} for it")
            media = {m for m in types.get(ext, ()) if m.startswith(MEDIA)}
            declined = media and all(m in by_type and not by_type[m][0] for m in types.get(ext, ()))
            if declined:
                found.append(f".{ext} ({', '.join(sorted(media))}, from {name}) has no claimed type")
    return found


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    desktop, media_list, header = sys.argv[1:4]
    desktop_types = listed_types(desktop)
    if not desktop_types:
        print(f"{desktop} lists no MIME types")
        return 1
    databases = {path.rsplit("/", 1)[-1]: package_types(path) for path in sys.argv[4:]}
    found = problems(desktop_types, read_list(media_list), table_extensions(header), databases)
    for p in found:
        print(p)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
