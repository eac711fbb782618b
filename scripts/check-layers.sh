#!/usr/bin/env bash
# Checks who includes whom and which views use which (see ARCHITECTURE.md).
# Reads every quoted include ("x/y.h") of the .h/.c/.cpp files of runner/,
# app/ (not app/qml) and index/, resolves it to a layer and prints one line a
# forbidden include:
#   file:line: includes X (layer A may not include layer B)
# Then reads every view (.qml) of app/qml/: the module's types it makes
# (a type is named by its file's base name, wherever the file sits), the views
# it loads by URL and the folders it imports, and prints one line a
# forbidden use (of the first such line of a view, for each type or URL):
#   file:line: uses X (view folder A may not use view folder B)
#   file:line: loads X.qml (view folder A may not use view folder B)
# one line a URL or folder import that names no view of the tree:
#   file:line: loads X.qml, which is no view file
# and one line a type name that two views take:
#   file:1: names type X, as OTHER does
# Exit 0 and no output when clean, 1 on a violation, 2 on a usage error.
#
#   scripts/check-layers.sh [--root DIR]   check the tree at DIR (default: this one)
#   scripts/check-layers.sh --self-test    check the check on a made-up tree
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
CHECK_LAYERS_SCRIPT="$here/$(basename "${BASH_SOURCE[0]}")" exec python3 - "$here/.." "$@" <<'PYTHON'
# ---------------------------------------------------------------------------
# The rule table: layer -> the other layers it may include. A layer may always
# include its own files. Anything not listed is forbidden, and a folder under
# app/ that is not in this table is a layer that may include nothing.
RULES = {
    "runner":        ["app/include", "index/include"],
    "index/include": [],
    "index/src":     ["index/include"],
    "app/include":   [],
    "app/bridge":    ["index/include"],
    "app/library":   ["app/bridge", "index/include"],
    "app/frame":     [],
    "app/images":    ["app/frame", "app/library", "app/bridge"],
    "app/playback":  ["app/images", "app/frame", "app/library", "app/bridge"],
    "app/screens":   ["app/images", "app/frame", "app/library", "app/bridge"],
    "app/lyrics":    ["app/frame", "app/library", "app/bridge"],
    # The composition root: anything in app/.
    "app/shell":     ["app/*"],
}
# Not checked (they may include anything) and never a target of app or index.
FREE = ["tests", "bench"]

# The views' rule table: folder of app/qml/ -> the other folders whose views
# its views may use. A folder may always use its own views. A folder not
# listed here (and a view at the top of app/qml/) may use none but its own.
VIEW_RULES = {
    # Small pieces every view may use.
    "controls": [],
    # The picture views and the thumbnail strip, below the library pages and
    # the player as app/images is below app/screens and app/playback.
    "pictures": ["controls"],
    # The features: none uses another's views. Their pages sit in the
    # frame's page shells (WindowApp, WindowAppVorlane).
    "home":     ["controls", "pictures", "frame"],
    "player":   ["controls", "pictures", "frame"],
    "lyrics":   ["controls", "frame"],
    "search":   ["controls", "frame"],
    "settings": ["controls", "frame"],
    # The window, the main page and its header: they compose everything.
    "frame":    ["*"],
}
# ---------------------------------------------------------------------------

import os
import re
import subprocess
import sys
import tempfile

SOURCES = (".h", ".hpp", ".c", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(rel):
    """The layer of a path relative to the root, or None if outside them all."""
    parts = rel.split("/")
    if parts[0] == "runner":
        return "runner"
    # A file at the top of index/ or app/ is a layer of its own ("index",
    # "app"), which, not being in the table, may include nothing.
    if parts[0] in ("index", "app"):
        return "/".join(parts[:2]) if len(parts) > 2 else parts[0]
    if parts[0] in FREE:
        return parts[0]
    return None


def allowed(src, dst):
    if src == dst:
        return True
    for rule in RULES.get(src, []):
        if rule == dst or (rule.endswith("/*") and dst.startswith(rule[:-1])):
            return True
    return False


def app_units(root):
    app = os.path.join(root, "app")
    if not os.path.isdir(app):
        return []
    return sorted(d for d in os.listdir(app)
                  if d != "qml" and os.path.isdir(os.path.join(app, d)))


def resolve(root, rel_file, name, units):
    """Candidate layers the quoted include `name` of `rel_file` may reach, in
    the order of the include path; [] for a file the tree does not hold
    (generated: *.moc, migrations.h, ...)."""
    src_dir = os.path.dirname(rel_file)
    src_layer = layer_of(rel_file)

    def exists(rel):
        return os.path.isfile(os.path.join(root, rel))

    def norm(rel):
        return os.path.normpath(rel).replace(os.sep, "/")

    # Beside the including file, then at the top of its own layer
    # (runner/linux/x.cpp reaches runner/x.h by its bare name).
    own = [norm(os.path.join(src_dir, name))]
    if src_layer:
        own.append(norm(os.path.join(src_layer, name)))
    for rel in own:
        if exists(rel) and not rel.startswith(".."):
            return [layer_of(rel)]
    if "/" in name:
        first = name.split("/")[0]
        # "unit/file.h": a unit of app/ (app/ is on the include path), even
        # if the file is not there (yet); else from the top of the tree.
        if first in units or first == "include":
            return ["app/" + first]
        for base in ("index/include", ""):
            rel = norm(os.path.join(base, name))
            if exists(rel) and layer_of(rel):
                return [layer_of(rel)]
        return []
    # A bare name not beside the file: every folder on the app's and the
    # runner's include paths that holds it (index/src and runner/ are private).
    found = []
    for folder in ["index/include", "app/include"] + ["app/" + u for u in units]:
        if exists(os.path.join(folder, name)):
            found.append(folder)
    return found


def check(root):
    units = app_units(root)
    lines = []
    for top in ("runner", "app", "index"):
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            rel_dir = os.path.relpath(dirpath, root).replace(os.sep, "/")
            if rel_dir == "app/qml" or rel_dir.startswith("app/qml/"):
                dirnames[:] = []
                continue
            for fn in sorted(filenames):
                if not fn.endswith(SOURCES):
                    continue
                rel = rel_dir + "/" + fn
                src = layer_of(rel)
                if src is None:
                    continue
                with open(os.path.join(dirpath, fn), encoding="utf-8",
                          errors="replace") as f:
                    for no, text in enumerate(f, 1):
                        m = INCLUDE.match(text)
                        if not m:
                            continue
                        targets = resolve(root, rel, m.group(1), units)
                        bad = [t for t in targets if not allowed(src, t)]
                        if bad:
                            lines.append("%s:%d: includes %s (layer %s may not include layer %s)"
                                         % (rel, no, m.group(1), src, bad[0]))
    return lines


# --- the views -----------------------------------------------------------------
VIEWS = "app/qml"
# The module's views as resources: qrc:/qt/qml/Vorlane/X is app/X.
MODULE_URL = re.compile(r"^(?:qrc:(?://)?)?:?/qt/qml/Vorlane/(.*)$")
IMPORT = re.compile(r'^[ \t]*import[ \t]+([^\n;]*)', re.M)
VIEW_TOKEN = re.compile(r"""
    (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<string>"(?:[^"\\\n]|\\.)*"|'(?:[^'\\\n]|\\.)*'|`(?:[^`\\]|\\.)*`)
  | (?P<chain>[A-Za-z_$][\w$]*(?:\s*\.\s*[A-Za-z_$][\w$]*)*)
  | (?P<other>\S)
""", re.S | re.X)


def view_folder(rel):
    """The folder of app/qml/ a view belongs to ("app/qml" for one at the top)."""
    parts = rel.split("/")
    return parts[2] if len(parts) > 3 else VIEWS


def view_allowed(src, dst):
    rules = VIEW_RULES.get(src, [])
    return src == dst or "*" in rules or dst in rules


def view_files(root):
    found = []
    for dirpath, dirnames, filenames in os.walk(os.path.join(root, VIEWS)):
        dirnames.sort()
        rel_dir = os.path.relpath(dirpath, root).replace(os.sep, "/")
        found += [rel_dir + "/" + fn for fn in sorted(filenames) if fn.endswith(".qml")]
    return found


def view_target(rel, url):
    """The path (from the root) that a URL or a quoted import of the view
    `rel` names; None for a URL of another scheme, no file of the module."""
    m = MODULE_URL.match(url)
    if m:
        target = "app/" + m.group(1)
    elif re.match(r"^[A-Za-z][\w+.-]*:", url):
        return None  # another scheme: not one of the module's files
    else:
        target = os.path.join(os.path.dirname(rel), url)
    return os.path.normpath(target).replace(os.sep, "/")


def view_uses(root, rel, types):
    """Each use of a view by the view `rel`: (line, how, what, target), how
    being "uses" (a type), "loads" (a URL) or "imports" (a folder), target a
    path under the root (a view file, a folder, or neither)."""
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        text = f.read()
    uses = []
    aliases = set()

    def line_of(pos):
        return text.count("\n", 0, pos) + 1

    # Imports: the module under a name of its own, or a folder by its path.
    for m in IMPORT.finditer(text):
        imported = m.group(1).strip()
        quoted = re.match(r'"([^"]*)"', imported)
        if quoted:
            target = view_target(rel, quoted.group(1))
            if target is not None:
                uses.append((line_of(m.start()), "imports", quoted.group(1), target))
            continue
        named = re.match(r"Vorlane(?:\s+[\d.]+)?\s+as\s+(\w+)", imported)
        if named:
            aliases.add(named.group(1))
    # Blank the imports (keeping the lines) so that their names are not
    # taken for types.
    body = IMPORT.sub(lambda m: " " * len(m.group(0)), text)
    last = ""
    for m in VIEW_TOKEN.finditer(body):
        kind = m.lastgroup
        if kind == "comment":
            continue
        if kind == "string":
            url = m.group(kind)[1:-1]
            if url.endswith(".qml"):
                target = view_target(rel, url)
                if target is not None:
                    uses.append((line_of(m.start()), "loads", url, target))
        elif kind == "chain" and last != ".":
            names = [n.strip() for n in m.group(kind).split(".")]
            if names[0] in aliases and len(names) > 1:
                name = names[1]
            else:
                name = names[0]
            if name in types:
                uses.append((line_of(m.start()), "uses", name, types[name]))
        last = m.group(kind)[-1]
    return uses


def check_views(root):
    files = view_files(root)
    types = {}
    lines = []
    for rel in files:
        name = os.path.basename(rel)[:-4]
        if name in types:
            lines.append("%s:1: names type %s, as %s does" % (rel, name, types[name]))
        else:
            types[name] = rel
    for rel in files:
        src = view_folder(rel)
        seen = set()
        for no, how, what, target in view_uses(root, rel, types):
            if (how, what) in seen:
                continue
            seen.add((how, what))
            path = os.path.join(root, target)
            inside = target == VIEWS or target.startswith(VIEWS + "/")
            if inside and how == "imports" and os.path.isdir(path):
                target += "/"
            elif not (inside and how != "imports" and os.path.isfile(path)):
                lines.append("%s:%d: %s %s, which is no view %s"
                             % (rel, no, how, what, "folder" if how == "imports" else "file"))
                continue
            dst = view_folder(target)
            if not view_allowed(src, dst):
                lines.append("%s:%d: %s %s (view folder %s may not use view folder %s)"
                             % (rel, no, how, what, src, dst))
    return lines


# --- self-test ---------------------------------------------------------------
# A made-up tree with one allowed and one forbidden include of each kind; the
# check must report exactly the forbidden ones.
FILES = {
    # The included headers.
    "index/include/abi.h": "", "index/include/shared.h": "",
    "index/src/own.h": "", "app/include/entry.h": "",
    "app/bridge/api.h": "", "app/library/queries.h": "",
    "app/frame/navigation.h": "", "app/images/thumbs.h": "",
    "app/playback/player.h": "", "app/screens/grid.h": "",
    "app/lyrics/lines.h": "", "app/shell/root.h": "",
    "runner/window.h": "", "tests/common/helper.h": "",
    "app/qml/Main.qml": "",
}
GOOD = {
    "index/include/a.h": ['"shared.h"'],
    "index/src/a.cpp": ['"own.h"', '"abi.h"', '"generated.moc"'],
    "app/include/a.h": ['"entry.h"'],
    "app/bridge/a.cpp": ['"abi.h"', '"api.h"'],
    "app/library/a.cpp": ['"bridge/api.h"', '"queries.h"', '"abi.h"'],
    "app/frame/a.cpp": ['"navigation.h"'],
    "app/images/a.cpp": ['"frame/navigation.h"', '"library/queries.h"', '"api.h"'],
    "app/playback/a.cpp": ['"images/thumbs.h"', '"frame/navigation.h"', '"queries.h"', '"bridge/api.h"'],
    "app/screens/a.cpp": ['"images/thumbs.h"', '"navigation.h"', '"library/queries.h"', '"bridge/api.h"'],
    "app/lyrics/a.cpp": ['"frame/navigation.h"', '"library/queries.h"', '"bridge/api.h"'],
    "app/shell/a.cpp": ['"playback/player.h"', '"screens/grid.h"', '"include/entry.h"', '"root.h"'],
    "runner/a.cpp": ['"window.h"', '"entry.h"', '"include/entry.h"'],
    "runner/linux/a.cpp": ['"window.h"'],
    "tests/a.cpp": ['"shell/root.h"', '"abi.h"'],
    "app/qml/a.cpp": ['"shell/root.h"'],  # not a source folder of the check
}
BAD = {  # file -> (include, layer it reaches)
    "index/include/b.h": ('"bridge/api.h"', "app/bridge"),
    "index/src/b.cpp": ('"library/queries.h"', "app/library"),
    "app/include/b.h": ('"shell/root.h"', "app/shell"),
    "app/bridge/b.cpp": ('"queries.h"', "app/library"),
    "app/library/b.cpp": ('"images/thumbs.h"', "app/images"),
    "app/frame/b.cpp": ('"library/queries.h"', "app/library"),
    "app/images/b.cpp": ('"player.h"', "app/playback"),
    "app/playback/b.cpp": ('"screens/grid.h"', "app/screens"),
    "app/screens/b.cpp": ('"player.h"', "app/playback"),
    "app/lyrics/b.cpp": ('"images/thumbs.h"', "app/images"),
    "app/shell/b.cpp": ('"abi.h"', "index/include"),
    "runner/b.cpp": ('"root.h"', "app/shell"),
    "runner/linux/b.cpp": ('"bridge/api.h"', "app/bridge"),
    "app/newunit/b.cpp": ('"bridge/api.h"', "app/bridge"),
    "app/playback/c.h": ('"../shell/root.h"', "app/shell"),
    "app/library/c.cpp": ('"../../tests/common/helper.h"', "tests"),
}

# The views of the made-up tree: one view a folder that the others use...
VIEW_FILES = {
    "app/qml/controls/Button.qml": "Item {}\n",
    "app/qml/pictures/Strip.qml": "Item {}\n",
    "app/qml/home/Card.qml": "Item {}\n",
    "app/qml/home/cards/Deep.qml": "Item {}\n",
    "app/qml/player/Screen.qml": "Item {}\n",
    "app/qml/lyrics/Lines.qml": "Item {}\n",
    "app/qml/search/Field.qml": "Item {}\n",
    "app/qml/settings/About.qml": "Item {}\n",
    # The module shares its name with a view, as the real one does.
    "app/qml/frame/Vorlane.qml": "Item {}\n",
}
# ...views that use only what their folder may (and names that are no use:
# in comments, in strings, after a dot)...
VIEW_GOOD = {
    "app/qml/controls/Round.qml": "import QtQuick\nimport Vorlane\nButton {}\n",
    "app/qml/pictures/Range.qml": "Strip { Button {} }\n",
    "app/qml/home/Grid.qml": (
        "import QtQuick\nimport Vorlane\n"
        "// Screen {} in a comment\n/* Lines {}\n   About {} */\n"
        "Vorlane {\n    Card {}\n    Deep {}\n    Strip {}\n    property Button button\n"
        '    Text { text: qsTr("Screen") }\n'
        "    Component.onCompleted: console.log(Media.Screen, Media . Lines, list[0].Lines, f().About)\n"
        '    Loader { source: Qt.resolvedUrl("Grid.qml") }\n'
        '    Loader { source: "https://example.invalid/Screen.qml" }\n}\n'),
    "app/qml/home/cards/Deeper.qml": "Card { Deep {} }\n",
    "app/qml/player/Page.qml": 'Vorlane { Screen {} Strip {} Button {} Loader { source: "Screen.qml" } }\n',
    "app/qml/lyrics/LyricPage.qml": 'Vorlane { Lines {} onClicked: Navigation.switchto(Qt.resolvedUrl("./Lines.qml")) }\n',
    "app/qml/search/Dialog.qml": "Field { Button {} }\n",
    "app/qml/settings/SettingsPage.qml": 'import "../controls"\nimport "."\nAbout { Button {} }\n',
    "app/qml/frame/Root.qml": (
        "import QtQuick\nimport Vorlane 1.0 as V\n"
        "Vorlane { Card {} Deep {} Screen {} V.Field {} About {} Button {} Strip {}\n"
        '    Loader { source: "qrc:/qt/qml/Vorlane/qml/lyrics/Lines.qml" }\n'
        '    Loader { source: Qt.resolvedUrl("../player/Screen.qml") }\n}\n'),
}
# ...and views each with one forbidden use (or a broken one): file ->
# (text, the line the check must print for it).
VIEW_BAD = {
    "app/qml/home/BadHome.qml": (
        "import Vorlane\nCard {\n    Screen {}\n    Screen {}\n}\n",
        "3: uses Screen (view folder home may not use view folder player)"),
    "app/qml/home/cards/BadDeep.qml": (
        "Card {\n  Lines { }\n}\n",
        "2: uses Lines (view folder home may not use view folder lyrics)"),
    "app/qml/lyrics/BadLyrics.qml": (
        "Vorlane {\n    Strip {}\n}\n",
        "2: uses Strip (view folder lyrics may not use view folder pictures)"),
    "app/qml/controls/BadControls.qml": (
        "Button {\n    Card {}\n}\n",
        "2: uses Card (view folder controls may not use view folder home)"),
    "app/qml/pictures/BadPictures.qml": (
        "Strip {\n    property Screen screen\n}\n",
        "2: uses Screen (view folder pictures may not use view folder player)"),
    "app/qml/player/BadPlayer.qml": (
        "import QtQuick\nimport Vorlane as V\nItem {\n    V.Lines {}\n}\n",
        "4: uses Lines (view folder player may not use view folder lyrics)"),
    "app/qml/search/BadSearch.qml": (
        'Field {\n    Loader { source: "../settings/About.qml" }\n}\n',
        "2: loads ../settings/About.qml (view folder search may not use view folder settings)"),
    "app/qml/settings/BadSettings.qml": (
        'About {\n    onClicked: open(Qt.resolvedUrl("qrc:/qt/qml/Vorlane/qml/home/Card.qml"))\n}\n',
        "2: loads qrc:/qt/qml/Vorlane/qml/home/Card.qml (view folder settings may not use view folder home)"),
    "app/qml/home/BadImport.qml": (
        'import QtQuick\nimport "../player"\nItem {}\n',
        "2: imports ../player (view folder home may not use view folder player)"),
    "app/qml/extras/BadExtras.qml": (
        "Button {}\n",
        "1: uses Button (view folder extras may not use view folder controls)"),
    "app/qml/BadTop.qml": (
        "Item {\n    Button {}\n}\n",
        "2: uses Button (view folder app/qml may not use view folder controls)"),
    "app/qml/frame/BadStale.qml": (
        'Vorlane {\n    Loader { source: Qt.resolvedUrl("Lines.qml") }\n}\n',
        "2: loads Lines.qml, which is no view file"),
    "app/qml/frame/BadFolder.qml": (
        'import "../gone"\nVorlane {}\n',
        "1: imports ../gone, which is no view folder"),
    "app/qml/player/Card.qml": (
        "Item {}\n",
        "1: names type Card, as app/qml/home/Card.qml does"),
}


def run_cli(root):
    """The check as the tests run it: (exit status, output lines)."""
    script = os.environ["CHECK_LAYERS_SCRIPT"]
    done = subprocess.run(["bash", script, "--root", root],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return done.returncode, done.stdout.splitlines()


def self_test():
    failures = []
    with tempfile.TemporaryDirectory() as root:
        def write(rel, text):
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)

        for rel, text in FILES.items():
            write(rel, text)
        for rel, names in GOOD.items():
            write(rel, "".join("#include %s\n" % n for n in names) + "#include <QObject>\n")
        for rel, text in list(VIEW_FILES.items()) + list(VIEW_GOOD.items()):
            write(rel, text)
        status, out = run_cli(root)
        if status != 0 or out:
            failures.append("a tree of allowed includes and uses gave exit %d:\n  %s"
                            % (status, "\n  ".join(out)))
        expected = []
        for rel, (name, dst) in BAD.items():
            # The forbidden include on line 2, below an allowed one.
            write(rel, '#include <vector>\n  #  include %s\n' % name)
            expected.append("%s:2: includes %s (layer %s may not include layer %s)"
                            % (rel, name.strip('"'), layer_of(rel), dst))
        for rel, (text, line) in VIEW_BAD.items():
            write(rel, text)
            expected.append("%s:%s" % (rel, line))
        status, got = run_cli(root)
        if status != 1:
            failures.append("a tree with forbidden includes and uses gave exit %d" % status)
        for line in sorted(set(expected) - set(got)):
            failures.append("missed: " + line)
        for line in sorted(set(got) - set(expected)):
            failures.append("reported wrongly: " + line)
    for line in failures:
        print("self-test: " + line)
    return 1 if failures else 0


def main(argv):
    root, args = argv[0], argv[1:]
    if args == ["--self-test"]:
        return self_test()
    if len(args) == 2 and args[0] == "--root":
        root = args[1]
    elif args:
        print("usage: check-layers.sh [--root DIR | --self-test]", file=sys.stderr)
        return 2
    root = os.path.abspath(root)
    lines = check(root) + check_views(root)
    for line in lines:
        print(line)
    return 1 if lines else 0


sys.exit(main(sys.argv[1:]))
PYTHON
