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
        targets=(all)
        labels=()
        export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/tests/robustness/ubsan.supp"
        ;;
    tsan)
        sanitize="thread"
        targets=(nimbrel_threads_tests)
        labels=(-L threads)
        tsan_test_options="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/robustness/tsan.supp"
        ;;
    *)
        echo "usage: $0 asan|tsan" >&2
        exit 2
        ;;
esac

build_dir=${NIMBREL_SANITIZER_BUILD_DIR:-build-$mode}
./scripts/setup.sh
# Generators run during the build are instrumented too; they are not what is checked (their
# exit-time leaks, or the plug-in's LV2 description helper unloading the X11 libraries that a
# ThreadSanitizer suppression names, would stop the build).
export ASAN_OPTIONS=detect_leaks=0 TSAN_OPTIONS=report_bugs=0
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DNIMBREL_SANITIZE="$sanitize" -DNIMBREL_BUILD_BENCHMARKS=OFF -DNIMBREL_BUILD_MANUAL=OFF
cmake --build "$build_dir" --parallel "$(nproc)" --target "${targets[@]}"
if [ "$mode" = asan ]; then
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=0
else
    export TSAN_OPTIONS=$tsan_test_options
fi
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error --timeout 1800 --parallel "$(nproc)" \
    "${labels[@]}"
