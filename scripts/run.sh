#!/usr/bin/env bash
# Installs what is missing, builds Kelo and starts it on this desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
exec build/src/kelo "$@"
