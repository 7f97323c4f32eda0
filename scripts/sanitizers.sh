#!/usr/bin/env bash
# Runs the tests under a sanitizer, in a build folder of its own:
#   scripts/sanitizers.sh asan   every unit and host test under AddressSanitizer + UndefinedBehaviorSanitizer
#   scripts/sanitizers.sh tsan   the tests that cross threads (label "threads") under ThreadSanitizer
# The plug-in binaries are built with the same sanitizer, so the host tests check them too.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-}
case "$mode" in
    asan)
        sanitize="address;undefined"
        labels=()
        export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=0
        export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
        ;;
    tsan)
        sanitize="thread"
        labels=(-L threads)
        export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/robustness/tsan.supp"
        ;;
    *)
        echo "usage: $0 asan|tsan" >&2
        exit 2
        ;;
esac

build_dir=${NIMBREL_SANITIZER_BUILD_DIR:-build-$mode}
./scripts/setup.sh
# Generators run during the build are instrumented too; their exit-time leaks do not matter.
ASAN_OPTIONS=detect_leaks=0 cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DNIMBREL_SANITIZE="$sanitize" -DNIMBREL_BUILD_BENCHMARKS=OFF
ASAN_OPTIONS=detect_leaks=0 cmake --build "$build_dir" --parallel "$(nproc)"
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error --timeout 1800 "${labels[@]}"
