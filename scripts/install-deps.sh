#!/usr/bin/env bash
# Installs every Debian package Kelo needs to build, run and test. Safe to re-run:
# it only asks apt for what is missing.
set -euo pipefail

packages=(
  # build
  cmake pkg-config g++ ninja-build ccache
  qt6-base-dev qt6-declarative-dev qt6-svg-dev libqt6svg6 libqt6sql6-sqlite
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-templates qml6-module-qtqml-workerscript
  qml6-module-qtquick-shapes qml6-module-qt5compat-graphicaleffects
  libxkbcommon-dev libxkbcommon-x11-dev
  libxcb1-dev libxcb-ewmh-dev libxcb-icccm4-dev libxcb-xinput-dev libxcb-xtest0-dev
  libxcb-xfixes0-dev libxcb-randr0-dev libxcb-composite0-dev libxcb-image0-dev
  libxcb-keysyms1-dev libxcb-util-dev libxcb-xkb-dev libxcb-res0-dev libxcb-shape0-dev
  libpulse-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # run and test desktop
  libgl1-mesa-dri fonts-dejavu-core xvfb xauth openbox xdotool wmctrl xclip
  x11-utils x11-apps x11-xkb-utils x11-xserver-utils trayer xcompmgr pulseaudio pulseaudio-utils dbus-daemon
  # a terminal that pastes with Ctrl+Shift+V, for the paste-back tests
  xfce4-terminal
  # other window managers the end-to-end tests run under
  icewm fluxbox xfwm4
  python3 imagemagick desktop-file-utils sqlite3
  # benchmarks: the palette ranking is timed beside fzy
  fzy
)

# --peers: the other programs the benchmarks measure Kelo beside.
if [ "${1:-}" = "--peers" ]; then
  packages+=(copyq)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
