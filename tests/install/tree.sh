#!/usr/bin/env bash
# The installed tree (`cmake --install` into a folder of its own): the runner
# and data/ in lib/vorlane, bin/vorlane a relative link to it, the icon at
# each size, and the desktop entry and AppStream description valid by the
# desktop's own validators. The desktop entry's MIME types are checked
# against the one list of them (packaging/media-types.txt), and that against
# the extension table the index and the application use and the MIME
# databases it is drawn from.
# Usage: tree.sh BUILD_DIR
set -uo pipefail
build=${1:?usage: tree.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "PASS: $*"; }

prefix=$work/usr
if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi

expected=(
  lib/vorlane/vorlane
  lib/vorlane/data/app.so
  lib/vorlane/data/libutils.so
  lib/vorlane/data/libutils_av.so
  share/applications/org.vorlane.Vorlane.desktop
  share/metainfo/org.vorlane.Vorlane.metainfo.xml
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/org.vorlane.Vorlane.png")
done
for f in "${expected[@]}"; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
[ -x "$prefix/lib/vorlane/vorlane" ] || fail "the runner is not executable"
# Nothing else: a stray file in the tree would land in the package too.
(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort) >"$work/installed"
printf '%s\n' "${expected[@]}" bin/vorlane | sort >"$work/expected"
if diff "$work/expected" "$work/installed" >"$work/diff"; then
  pass "the tree holds exactly the expected files"
else
  fail "the installed files differ from the expected ones:"; cat "$work/diff"
fi

link=$(readlink "$prefix/bin/vorlane")
[ "$link" = "../lib/vorlane/vorlane" ] && pass "bin/vorlane links to ../lib/vorlane/vorlane" \
  || fail "bin/vorlane is '${link}', not a relative link to the runner"

for size in 16 48 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/org.vorlane.Vorlane.png
  got=$(identify -format '%wx%h' "$icon" 2>/dev/null)
  [ "$got" = "${size}x${size}" ] || fail "the ${size} pixel icon is $got"
done

desktop=$prefix/share/applications/org.vorlane.Vorlane.desktop
if out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ]; then
  pass "desktop-file-validate"
else
  fail "desktop-file-validate: $out"
fi
if out=$(appstreamcli validate --no-net "$prefix/share/metainfo/org.vorlane.Vorlane.metainfo.xml" 2>&1); then
  pass "appstreamcli validate"
else
  fail "appstreamcli validate: $out"
fi
# The description with the desktop entry and the icon beside it, as software
# centres read an installed tree.
if out=$(appstreamcli validate-tree --no-net "$work" 2>&1); then
  pass "appstreamcli validate-tree"
else
  fail "appstreamcli validate-tree: $out"
fi
version=$(sed -n 's/^project(Vorlane VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
grep -q "<release version=\"$version\" date=\"[0-9-]*\"" "$prefix/share/metainfo/org.vorlane.Vorlane.metainfo.xml" \
  && pass "the AppStream description names release $version" || fail "no release $version in the AppStream description"

# Against each database the list is drawn from that is installed here: the
# shared-mime-info one always is (a dependency), KDE's where KDE programs are.
databases=(/usr/share/mime/packages/freedesktop.org.xml)
[ -f /usr/share/mime/packages/kde5.xml ] && databases+=(/usr/share/mime/packages/kde5.xml)
if out=$(python3 "$here/mime_types.py" "$desktop" "$source/packaging/media-types.txt" \
           "$source/index/include/media_extensions.h" "${databases[@]}"); then
  pass "the desktop entry's MIME types are the list's, which covers the extension table (${databases[*]##*/})"
else
  fail "MIME types: $out"
fi

[ "$failures" -eq 0 ]
