#!/usr/bin/env bash
# Formats Kelo's C++ as .clang-format says; --check changes nothing and fails,
# naming the files, when any file differs (the test suite runs that).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -d '' files < <(find src tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if [ "${1:-}" = "--check" ]; then
    if ! clang-format --dry-run --Werror "${files[@]}" 2>/dev/null; then
        echo "these files differ from .clang-format (run scripts/format.sh to format them):" >&2
        for f in "${files[@]}"; do
            clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "  $f" >&2
        done
        exit 1
    fi
    exit 0
fi
clang-format -i "${files[@]}"
