#!/usr/bin/env bash
# Fuzzes the plug-in's state loader (directly, and through the built VST3 and LV2 binaries), the
# editor's settings-file loader and the renderer's command-line parser with libFuzzer (clang, AddressSanitizer + UndefinedBehaviorSanitizer), each
# for a bounded time, starting from its seed corpus in fuzz/corpus/. A crashing input is kept in
# fuzz/regressions/<target>/, where the ordinary test suite replays it from then on (commit it
# with the fix).
#
#   scripts/fuzz.sh [seconds per target, default 60] [target ...]
#   targets: plugin_state vst3_state lv2_state settings_file renderer_arguments (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(plugin_state vst3_state lv2_state settings_file renderer_arguments)
fi
build_dir=${NIMBREL_FUZZ_BUILD_DIR:-build-fuzz}

./scripts/setup.sh
# The generators run during the build are instrumented too; their exit-time leaks do not matter.
export ASAN_OPTIONS=detect_leaks=0
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIMBREL_FUZZ=ON \
    -DNIMBREL_SANITIZE="address;undefined;fuzzer-no-link" -DBUILD_TESTING=OFF -DNIMBREL_BUILD_BENCHMARKS=OFF \
    -DNIMBREL_BUILD_MANUAL=OFF
cmake --build "$build_dir" --parallel "$(nproc)" --target "${targets[@]/#/nimbrel_fuzz_}"

export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/tests/robustness/ubsan.supp"
failed=()
for target in "${targets[@]}"; do
    work="$build_dir/fuzz-corpus/$target"
    mkdir -p "$work" "fuzz/regressions/$target"
    echo "== $target: $seconds s"
    # The settings file is read without any component: its target runs with no display at all.
    # The others run on a display of their own, as the test suite's replays do.
    runner=(tests/common/run_on_own_display.sh)
    if [ "$target" = settings_file ]; then
        runner=(env -u DISPLAY)
    fi
    if ! "${runner[@]}" "$build_dir/fuzz/nimbrel_fuzz_$target" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="fuzz/regressions/$target/" \
        "$work" "fuzz/corpus/$target"; then
        failed+=("$target")
    fi
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "crash inputs kept under fuzz/regressions/ for: ${failed[*]}"
    exit 1
fi
echo "no crashes in ${targets[*]}"
