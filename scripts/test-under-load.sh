#!/usr/bin/env bash
# Runs the whole test suite the way a busy user's machine would: every test three times over
# (ctest --repeat until-fail:3) while stress-ng keeps every core and the disk busy, with other
# plug-ins installed beside NIMBREL. A test that passes on a quiet machine must pass here too.
#   scripts/test-under-load.sh                    load on, Debian's third-party plug-ins installed
#   NIMBREL_LOAD_WORKERS=4 scripts/test-under-load.sh   more or fewer CPU workers (default: 2 per core)
# Uses the same build folder as scripts/test.sh (NIMBREL_BUILD_DIR, default build).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${NIMBREL_BUILD_DIR:-build}
workers=${NIMBREL_LOAD_WORKERS:-$(($(nproc) * 2))}

# Other plug-ins are the normal case on a musician's machine (Debian 12 packages LV2 ones; the
# VST3 tests load the built bundle by its path, so no folder scan is involved there).
./scripts/setup.sh stress-ng calf-plugins lsp-plugins-lv2 x42-plugins
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIMBREL_WARNINGS_AS_ERRORS=ON
cmake --build "$build_dir" --parallel "$(nproc)"

stress-ng --cpu "$workers" --io 1 --vm 1 --vm-bytes 512M --timeout 0 --quiet &
load=$!
trap 'kill "$load" 2>/dev/null || true; wait "$load" 2>/dev/null || true' EXIT

start=$(date +%s)
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error --parallel "$(nproc)" \
    --repeat until-fail:3
echo "all tests passed three times under load in $(($(date +%s) - start)) s" \
     "(load average now $(cut -d' ' -f1-3 /proc/loadavg))"
