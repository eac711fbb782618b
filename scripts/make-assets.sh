#!/usr/bin/env bash
# Regenerates every file of assets/: the Jost fonts, the icon font Customs, the two
# embedded pictures and the licence texts. The normal build does not need it: its
# output is committed. See assets/README.md.
#
# Installs what it needs with apt (skipping what is there; sudo when not root) and
# fetches the two font packages from the npm registry into a temporary folder that
# is removed afterwards.
set -euo pipefail

JOST_PKG=@expo-google-fonts/jost@0.4.2
ICONS_PKG=@fontsource/material-icons-outlined@5.3.0

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(python3 python3-fonttools python3-brotli python3-pil)
command -v npm >/dev/null || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  echo "make-assets: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export npm_config_cache="$tmp/npm-cache"

unpack() { # package@version folder
  local tgz
  tgz="$(cd "$tmp" && npm pack --silent "$1" | tail -n 1)"
  mkdir -p "$tmp/$2"
  tar -xzf "$tmp/$tgz" -C "$tmp/$2"
}
unpack "$JOST_PKG" jost
unpack "$ICONS_PKG" icons

# Debian's interpreter: python3-fonttools and python3-pil are installed for it.
/usr/bin/python3 "$repo/scripts/make-assets.py" "$tmp/jost/package" "$tmp/icons/package" "$repo/assets"
