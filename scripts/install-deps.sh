#!/usr/bin/env bash
# Installs, with apt, every package that building, running and testing Vorlane needs.
# Packages already present are skipped; sudo is used when not running as root.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config
  # Qt 6 Quick and the QML modules the views import
  qt6-base-dev qt6-declarative-dev libqt6opengl6-dev libqt6svg6
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-dialogs qml6-module-qtquick-templates
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qt-labs-folderlistmodel qml6-module-qtquick-shapes
  # media, index and pictures
  libmpv-dev libsqlite3-dev libtag1-dev libffmpegthumbnailer-dev qcoro-qt6-dev
  # fixtures and window tests
  ffmpeg sox xvfb xauth xdotool imagemagick openbox libgl1-mesa-dri dbus playerctl
  # benchmarks: the reference player, and a null sound sink to check playback
  mpv pulseaudio pulseaudio-utils
  # install and package: the desktop files' validators, the MIME database the
  # desktop entry is checked against, dpkg-shlibdeps for the Debian package
  desktop-file-utils appstream shared-mime-info dpkg-dev
  # fonts are regenerated from packaged sources (see assets/README.md)
  python3
  # the windows preset: the Windows halves cross-compiled, their tests under Wine
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
