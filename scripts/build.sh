#!/usr/bin/env bash
# Installs what is needed and builds everything (Release) in ${NIMBREL_BUILD_DIR:-build}. Extra
# arguments go to CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${NIMBREL_BUILD_DIR:-build}
./scripts/setup.sh
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build "$build_dir" --parallel "$(nproc)"
