#!/usr/bin/env bash
# Checks who includes whom (see ARCHITECTURE.md). Reads every quoted include
# ("x/y.h") of the .h/.c/.cpp files of runner/, app/ (not app/qml) and index/,
# resolves it to a layer and prints one line a forbidden include:
#   file:line: includes X (layer A may not include layer B)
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
        status, out = run_cli(root)
        if status != 0 or out:
            failures.append("a tree of allowed includes gave exit %d:\n  %s"
                            % (status, "\n  ".join(out)))
        expected = []
        for rel, (name, dst) in BAD.items():
            # The forbidden include on line 2, below an allowed one.
            write(rel, '#include <vector>\n  #  include %s\n' % name)
            expected.append("%s:2: includes %s (layer %s may not include layer %s)"
                            % (rel, name.strip('"'), layer_of(rel), dst))
        status, got = run_cli(root)
        if status != 1:
            failures.append("a tree with forbidden includes gave exit %d" % status)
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
    lines = check(os.path.abspath(root))
    for line in lines:
        print(line)
    return 1 if lines else 0


sys.exit(main(sys.argv[1:]))
PYTHON
