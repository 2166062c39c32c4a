#!/usr/bin/env bash
# Installs what is missing, builds Kelo and starts it on this desktop. On a
# machine with no display it plays the guided tour on a private virtual desktop
# instead (scripts/tour.sh) and saves its screenshots under out/tour/.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ]; then
    # The tour's desktop and its sample windows come with the tests.
    bash scripts/install-deps.sh --test
    bash scripts/build.sh
else
    bash scripts/install-deps.sh
    bash scripts/build.sh --app
fi
if [ -z "${DISPLAY:-}" ]; then
    exec bash scripts/tour.sh
fi
exec build/src/kelo "$@"
