#!/usr/bin/env bash
# Fails when a C++ file differs from the repository's .clang-format (Debian's clang-format), and
# names the files. `clang-format -i FILE` fixes one.
set -euo pipefail
cd "$(dirname "$0")/.."

command -v clang-format >/dev/null || { echo "check-format: clang-format is not installed" >&2; exit 1; }
mapfile -t files < <(git ls-files '*.cpp' '*.h')
status=0
for f in "${files[@]}"; do
    if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
        echo "not formatted: $f" >&2
        status=1
    fi
done
exit $status
