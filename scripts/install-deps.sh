#!/usr/bin/env bash
# Installs the Debian packages Kelo needs to build and run; --test adds what the tests,
# the benchmarks and the tour's private desktop need. Safe to re-run: it only asks apt
# for what is missing.
set -euo pipefail

# What building and running Kelo needs: all that `scripts/run.sh` installs.
packages=(
  cmake pkg-config g++ ninja-build ccache
  qt6-base-dev qt6-declarative-dev qt6-svg-dev libqt6svg6
  # qmltyperegistrar and qmlcachegen, which build the QML modules, and qmllint,
  # which checks them; qmllint reads QtQml's type description from its module
  qt6-declarative-dev-tools qml6-module-qtqml
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-templates qml6-module-qtqml-workerscript
  qml6-module-qtquick-shapes
  libxkbcommon-dev libxkbcommon-x11-dev
  libxcb1-dev libxcb-ewmh-dev libxcb-icccm4-dev libxcb-xinput-dev libxcb-xtest0-dev
  libxcb-xfixes0-dev libxcb-randr0-dev libxcb-composite0-dev libxcb-image0-dev
  libxcb-keysyms1-dev libxcb-util-dev libxcb-xkb-dev libxcb-res0-dev libxcb-shape0-dev
  # Xlib, which decodes the COMPOUND_TEXT some clipboard owners answer in
  libx11-dev
  libpulse-dev libsqlite3-dev
)

# --test: the tests and benchmarks, their desktops and the clients they drive.
tests=(
  libgtest-dev libgmock-dev libbenchmark-dev
  libgl1-mesa-dri fonts-dejavu-core xvfb xauth openbox xdotool wmctrl xclip
  x11-utils x11-apps x11-xkb-utils x11-xserver-utils trayer xcompmgr imagemagick pulseaudio pulseaudio-utils dbus-daemon
  # the accessibility bus the settings tests read Kelo's controls from
  at-spi2-core
  # a terminal that pastes with Ctrl+Shift+V, for the paste-back tests
  xfce4-terminal
  # other window managers the end-to-end tests run under
  icewm fluxbox xfwm4
  python3 desktop-file-utils sqlite3 locales
  # the format check of the test suite
  clang-format
  # benchmarks: the palette ranking is timed beside fzy
  fzy
  # benchmarks: a panel's repaints, read back from the server as damage
  libxcb-damage0-dev
)

for arg in "$@"; do
  case "$arg" in
    --test) packages+=("${tests[@]}") ;;
    # The other programs the benchmarks measure Kelo beside (CopyQ for the
    # clipboard's idle cost, btop for the open dashboard's).
    --peers) packages+=(copyq btop) ;;
    *) echo "install-deps: unknown option $arg (--test, --peers)" >&2; exit 2 ;;
  esac
done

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
