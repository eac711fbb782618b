#!/usr/bin/env bash
# The Debian package as `cpack -G DEB` makes it, built into a folder of its
# own and read, never installed: its files are the installed tree under /usr
# (the link in bin/ kept a link), and its control file names the libraries
# the program links (found by dpkg-shlibdeps) and those it opens at run time.
# Usage: package.sh BUILD_DIR
set -uo pipefail
build=${1:?usage: package.sh BUILD_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "PASS: $*"; }

if ! cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"; echo "FAIL: cpack -G DEB"; exit 1
fi
debs=("$work"/out/vorlane_*.deb)
[ -f "${debs[0]}" ] && [ ${#debs[@]} -eq 1 ] || { ls -R "$work/out"; echo "FAIL: no single vorlane_*.deb"; exit 1; }
deb=${debs[0]}
pass "made $(basename "$deb")"

dpkg-deb -c "$deb" >"$work/contents"
for f in ./usr/lib/vorlane/vorlane ./usr/lib/vorlane/data/app.so ./usr/lib/vorlane/data/libutils.so \
         ./usr/lib/vorlane/data/libutils_av.so ./usr/share/applications/org.vorlane.Vorlane.desktop \
         ./usr/share/metainfo/org.vorlane.Vorlane.metainfo.xml \
         ./usr/share/icons/hicolor/256x256/apps/org.vorlane.Vorlane.png; do
  grep -q " $f\$" "$work/contents" || fail "$f is not in the package"
done
grep -q '^l.* \./usr/bin/vorlane -> \.\./lib/vorlane/vorlane$' "$work/contents" \
  && pass "usr/bin/vorlane is a link to ../lib/vorlane/vorlane" || fail "no link usr/bin/vorlane: $(grep bin/ "$work/contents")"
grep -v ' \./usr/' "$work/contents" | grep -v ' \./$' && fail "files outside /usr"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vorlane ] || fail "Package is '$(field Package)'"
version=$(sed -n 's/^project(Vorlane VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
[ "$(field Version)" = "$version" ] && pass "version $version" || fail "Version is '$(field Version)', not $version"
depends=$(field Depends)
# Depends as a list of package names, without versions.
names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/^ *//; s/ *$//' | sort -u)
has() { grep -qx "$1" <<<"$names"; }
has_like() { grep -q "^$1" <<<"$names"; }
[ -n "$depends" ] || fail "Depends is empty"
# Linked by the runner, app.so, the index library and its FFmpeg module.
for p in libqt6quick6 libqt6core6 libsqlite3 libtag1 libffmpegthumbnailer libavformat libc6; do
  has_like "$p" || fail "Depends does not name $p (dpkg-shlibdeps)"
done
# Opened at run time.
for p in libmpv2 qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-shapes qt6-qpa-plugins; do
  has "$p" || fail "Depends does not name $p"
done
echo "Depends: $depends"
[ "$failures" -eq 0 ]
