#!/usr/bin/env python3
"""What the running program's window shows, read from its item report
(VORLANE_ITEM_REPORT, written on SIGUSR1). Used by the end-to-end scripts.

  items.py REPORT centre NAME [TEXT]   the window position of the centre of
                                       the first item named NAME (and showing
                                       TEXT, or beside a text that does: a
                                       text item in it or in its parent):
                                       "X Y"; exit 1 when there is none
  items.py REPORT has NAME [TEXT]      exit 0 when there is such an item
  items.py REPORT text NAME            the text of the first item named NAME
  items.py REPORT size                 the window's size: "W H"
  items.py REPORT focus                the item that has the keyboard: its
                                       name and its first text, tab between
                                       ("NAME\tTEXT"); exit 1 when none has
"""
import json
import sys


def walk(item):
    yield item
    for child in item.get("children", []):
        yield from walk(child)


def with_parents(item, parent=None):
    yield item, parent
    for child in item.get("children", []):
        yield from with_parents(child, item)


def texts(item):
    return [i["text"] for i in walk(item) if i.get("text")]


def matches(report, name, text=None):
    for root in report["items"]:
        for item, parent in with_parents(root):
            if item.get("objectName") != name:
                continue
            if text is None or text in texts(item) or (parent and text in texts(parent)):
                yield item


def main():
    report = json.load(open(sys.argv[1]))
    command, args = sys.argv[2], sys.argv[3:]
    if command == "size":
        print(report["window"]["width"], report["window"]["height"])
        return 0
    if command == "focus":
        for root in report["items"]:
            for item in walk(root):
                if item.get("activeFocus"):
                    print(item.get("objectName", "") + "\t" + (texts(item) or [""])[0])
                    return 0
        return 1
    if command == "text":
        for item in matches(report, args[0]):
            print((texts(item) or [""])[0])
            return 0
        return 1
    found = next(matches(report, args[0], args[1] if len(args) > 1 else None), None)
    if found is None:
        return 1
    if command == "centre":
        print(found["x"] + found["width"] // 2, found["y"] + found["height"] // 2)
    return 0


if __name__ == "__main__":
    sys.exit(main())
