#!/usr/bin/env bash
# The lifecycle torture run's long form: a thousand cycles (or as many as given) of both built
# plug-in binaries created, played, restored, reprogrammed, shown, re-prepared and destroyed in one
# process, on a virtual display of its own. The test command runs a short form of the same test.
#   scripts/torture.sh [cycles]
# Uses the build folder of scripts/test.sh (NIMBREL_BUILD_DIR, default build); for a sanitizer
# build, point NIMBREL_BUILD_DIR at it (build-asan, build-tsan) and set its runtime options.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${NIMBREL_BUILD_DIR:-build}
cycles=${1:-1000}
./scripts/setup.sh
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIMBREL_WARNINGS_AS_ERRORS=ON
fi
cmake --build "$build_dir" --parallel "$(nproc)" --target nimbrel_lifecycle_torture_tests
NIMBREL_TORTURE_CYCLES=$cycles ./tests/common/run_on_own_display.sh \
    "$build_dir/tests/robustness/nimbrel_lifecycle_torture_tests"
