#!/usr/bin/env bash
# Builds everything and runs every test. Needs what scripts/setup.sh installs (it is run first and
# does nothing when everything is there).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${NIMBREL_BUILD_DIR:-build}
./scripts/setup.sh
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIMBREL_WARNINGS_AS_ERRORS=ON
cmake --build "$build_dir" --parallel "$(nproc)"
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error --parallel "$(nproc)"
