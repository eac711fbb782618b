#!/usr/bin/env python3
"""Checks a desktop entry's MimeType list against the extension table of the
index and the application (media_extensions.h), through the system's MIME
database (shared-mime-info's globs2):
- every type listed is an audio, video or image type that some extension of
  the table is a file name pattern of (the entry claims nothing else), and
- every extension of the table that the database knows as audio, video or
  image has a listed type (no media the program plays is left out).
Prints what is wrong and exits 1, or exits 0.
Usage: mime_types.py DESKTOP_FILE media_extensions.h globs2"""
import re
import sys

MEDIA = ("audio/", "video/", "image/")


def table_extensions(header):
    text = open(header, encoding="utf-8").read()
    found = set()
    for name in ("pictures", "audio", "video"):
        block = re.search(name + r"\s*=\s*\{(.*?)\};", text, re.S)
        if not block:
            sys.exit(f"no list '{name}' in {header}")
        found.update(re.findall(r'"([^"]+)"', block.group(1)))
    return found


def types_by_extension(globs2):
    types = {}
    for line in open(globs2, encoding="utf-8"):
        if line.startswith("#"):
            continue
        fields = line.rstrip("\n").split(":")
        if len(fields) < 3:
            continue
        mime, pattern = fields[1], fields[2]
        match = re.fullmatch(r"\*\.([A-Za-z0-9]+)", pattern)
        if match:
            types.setdefault(match.group(1).lower(), set()).add(mime)
    return types


def listed_types(desktop):
    for line in open(desktop, encoding="utf-8"):
        if line.startswith("MimeType="):
            return {t for t in line.strip()[len("MimeType="):].split(";") if t}
    return set()


def problems(listed, extensions, types):
    found = []
    known = {}
    for ext in extensions:
        for mime in types.get(ext, ()):
            known.setdefault(mime, set()).add(ext)
    for mime in sorted(listed):
        if not mime.startswith(MEDIA):
            found.append(f"{mime} is not an audio, video or image type")
        elif mime not in known:
            found.append(f"{mime} matches no extension of the table")
    for ext in sorted(extensions):
        media = {m for m in types.get(ext, ()) if m.startswith(MEDIA)}
        if media and not media & listed:
            found.append(f".{ext} ({', '.join(sorted(media))}) has no listed type")
    return found


def main():
    desktop, header, globs2 = sys.argv[1:4]
    listed = listed_types(desktop)
    if not listed:
        print(f"{desktop} lists no MIME types")
        return 1
    found = problems(listed, table_extensions(header), types_by_extension(globs2))
    for p in found:
        print(p)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
