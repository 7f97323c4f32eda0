#!/usr/bin/env bash
# Ardour, counted: Debian's Ardour (its Lua session tool, dummy backend) runs one session cycle
# after another (insert the plug-in, set it, export, save, reopen, export, close) with NIMBREL's
# LV2 and VST3 builds, with a peer plug-in from Debian (Calf Reverb) in its place, and with no
# plug-in at all (what Ardour does on its own), while stress-ng keeps both cores busy. Each run's
# crash or hang (with its stacks; a crash is NIMBREL's when the thread that took the signal has a
# frame in its binaries), absurd samples (not finite or above +24 dBFS) and late exports
# (the cross-correlation lag against the render expected from the known input) are counted per
# plug-in. Not part of the test command: it takes long, and what it counts includes the host's own
# faults.
#   scripts/ardour-cycles.sh [runs] [lv2|vst3|peer|none ...]   default: 50 runs of each
#   NIMBREL_ARDOUR_LOAD=0 scripts/ardour-cycles.sh ...      without stress-ng
#   NIMBREL_ARDOUR_MEMCHECK=1 scripts/ardour-cycles.sh ...  under Valgrind's memcheck instead of gdb:
#       every invalid read, write or free with the stacks of the access and of the block's
#       allocation and release, which tells whose code damaged the heap (slow: give few runs)
# Works in build/ardour-cycles/ (or NIMBREL_ARDOUR_WORK: a private home, the sessions, one log per
# run) and prints the table at the end; the build folder is that of scripts/test.sh
# (NIMBREL_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

runs=${1:-50}
shift || true
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(lv2 vst3 peer none)
build_dir=${NIMBREL_BUILD_DIR:-build}
work=${NIMBREL_ARDOUR_WORK:-$root/$build_dir/ardour-cycles}
load=${NIMBREL_ARDOUR_LOAD:-1}
period=${NIMBREL_ARDOUR_PERIOD:-64}
# A run that has not ended by then hangs: gdb interrupts it and prints its stacks (under memcheck
# the interrupted run counts as a crash, without stacks).
memcheck=${NIMBREL_ARDOUR_MEMCHECK:-0}
run_limit=${NIMBREL_ARDOUR_RUN_LIMIT:-$([ "$memcheck" != 0 ] && echo 3600 || echo 300)}
export_preset=5d7c2b6e-4f1a-4c3b-9a8e-6b0e2f9d1c35
peer_uri=http://calf.sourceforge.net/plugins/Reverb

./scripts/setup.sh ardour calf-plugins lilv-utils stress-ng python3-numpy gdb valgrind
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIMBREL_WARNINGS_AS_ERRORS=ON
fi
cmake --build "$build_dir" --parallel "$(nproc)" --target NIMBREL_VST3 NIMBREL_LV2 nimbrel
lv2_bundle=$root/$build_dir/NIMBREL_artefacts/Release/LV2/NIMBREL.lv2
vst3_bundle=$root/$build_dir/NIMBREL_artefacts/Release/VST3/NIMBREL.vst3

# A home of its own: Ardour's settings, caches and plug-in folders never touch the user's, and
# this build's NIMBREL is the one Ardour finds whatever else is installed.
rm -rf "$work"
mkdir -p "$work/home/.lv2" "$work/home/.vst3" "$work/home/.config/ardour7/export" "$work/runs"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache \
    XDG_DATA_HOME=$work/home/.local/share
ln -s "$lv2_bundle" "$HOME/.lv2/NIMBREL.lv2"
ln -s "$vst3_bundle" "$HOME/.vst3/NIMBREL.vst3"
export LV2_PATH=$HOME/.lv2:/usr/lib/lv2
# Exports as 32-bit float WAV at the session rate, so that absurd samples arrive unclipped.
cat >"$HOME/.config/ardour7/export/nimbrel-float.preset" <<PRESET
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="$export_preset" name="NIMBREL float WAV">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
  <ExportFilename>
    <Folder relative="0" path="/tmp"/>
    <Field name="label" enabled="0"/>
    <Field name="session" enabled="0"/>
    <Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="1"/>
    <Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/>
    <Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
PRESET

# Ardour finds VST3 plug-ins through its scanner's cache.
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f -q "$HOME/.vst3/NIMBREL.vst3"

# The base session: a stereo track with one recorded region, whose takes then hold the known input.
NIMBREL_ARDOUR_SESSION_DIR=$work/base NIMBREL_ARDOUR_SESSION_NAME=cycle NIMBREL_ARDOUR_SECONDS=2 \
    ardour7-lua scripts/ardour/base-session.lua >"$work/base.log" 2>&1
takes=("$work"/base/interchange/*/audiofiles/*.wav)
# Debian's Python, with the numpy that setup.sh installs, whatever python3 comes first on PATH.
/usr/bin/python3 scripts/ardour/wavs.py input "${takes[0]}" "${takes[1]}" "$work/input.wav"
rm -rf "$work/base/peaks"

# What each plug-in's export must be, rendered from the input without Ardour.
"$build_dir/tools/nimbrel/nimbrel" render "$work/input.wav" "$work/expected-lv2.wav" \
    --program "Long Ambient Plate" --bits 32f --tail 0 >/dev/null
"$build_dir/tools/nimbrel/nimbrel" render "$work/input.wav" "$work/expected-vst3.wav" \
    --damper 10 --delay 0 --bits 32f --tail 0 >/dev/null
lv2apply -i "$work/input.wav" -o "$work/expected-peer.wav" "$peer_uri" >/dev/null 2>&1
cp "$work/input.wav" "$work/expected-none.wav"

if [ "$load" != 0 ]; then
    stress-ng --cpu "$(nproc)" --timeout 0 --quiet &
    stressor=$!
    trap 'kill "$stressor" 2>/dev/null || true; wait "$stressor" 2>/dev/null || true' EXIT
fi

# The session tool itself, under gdb so that a crash leaves its stacks, or under memcheck.
ardour_env=(LD_LIBRARY_PATH=/usr/lib/ardour7 ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7
            ARDOUR_DLL_PATH=/usr/lib/ardour7 VAMP_PATH=/usr/lib/ardour7/vamp)
if [ "$memcheck" != 0 ]; then
    # Only what damages memory: Ardour's libraries read uninitialised values by the thousand.
    runner=(valgrind --tool=memcheck --undef-value-errors=no --leak-check=no --num-callers=40
            --error-limit=no --log-file=/dev/stderr --)
else
    runner=(gdb -q -batch -nx -ex "handle SIGPIPE SIGUSR1 SIGUSR2 SIG32 SIG33 SIG34 nostop noprint pass"
            -ex run -ex "info threads" -ex "thread apply all bt 30" --args)
fi
declare -A crashes ours hangs absurd late done
summary=$work/summary.txt
: >"$summary"
for kind in "${kinds[@]}"; do
    crashes[$kind]=0 ours[$kind]=0 hangs[$kind]=0 absurd[$kind]=0 late[$kind]=0 done[$kind]=0
done
for ((run = 1; run <= runs; run++)); do
    for kind in "${kinds[@]}"; do
        case "$kind" in
            lv2) plugin=(LV2 http://quorvath.com/plugins/nimbrel "Long Ambient Plate" "") ;;
            vst3) plugin=(VST3 NIMBREL "" "2=1 3=0") ;;
            peer) plugin=(LV2 "$peer_uri" "" "") ;;
            none) plugin=(none "" "" "") ;;
            *) echo "unknown plug-in kind: $kind" >&2; exit 2 ;;
        esac
        dir=$work/runs/$kind-$run
        cp -r "$work/base" "$dir"
        mkdir -p "$dir/out"
        status=0
        env "${ardour_env[@]}" NIMBREL_ARDOUR_SESSION_DIR="$dir" NIMBREL_ARDOUR_SESSION_NAME=cycle \
            NIMBREL_ARDOUR_PLUGIN_TYPE="${plugin[0]}" NIMBREL_ARDOUR_PLUGIN="${plugin[1]}" \
            NIMBREL_ARDOUR_PRESET="${plugin[2]}" NIMBREL_ARDOUR_PARAMS="${plugin[3]}" \
            NIMBREL_ARDOUR_EXPORT_PRESET=$export_preset NIMBREL_ARDOUR_EXPORT_DIR="$dir/out" \
            NIMBREL_ARDOUR_PERIOD="$period" \
            timeout -s INT -k 60 "$run_limit" "${runner[@]}" \
                /usr/lib/ardour7/luasession scripts/ardour/cycle.lua >"$dir/log" 2>&1 || status=$?
        done[$kind]=$((done[$kind] + 1))
        line="$kind run $run:"
        if grep -q "received signal SIGINT" "$dir/log"; then
            hangs[$kind]=$((hangs[$kind] + 1))
            line+=" HANG after ${run_limit} s, main thread in:"
            line+="$(sed -n '/^Thread 1 (/,/^$/p' "$dir/log" | grep -o ' in [^ ]*' | grep -v ' in _' | head -6 |
                sed 's/^ in / /' | tr -d '\n' || true)"
        elif grep -q "received signal\|exited with code\|Program terminated" "$dir/log" ||
            ! grep -q "^cycle done" "$dir/log"; then
            crashes[$kind]=$((crashes[$kind] + 1))
            line+=" CRASH ($(grep -m1 "received signal\|exited with code\|Program terminated" "$dir/log" || echo "status $status"))"
            # The stack of the thread that took the signal; one with a frame in the plug-in's
            # binaries is counted as NIMBREL's.
            crashed=$(grep -m1 -o '^Thread [0-9]* "[^"]*" received signal' "$dir/log" | cut -d' ' -f2 || true)
            stack=$(sed -n "/^Thread ${crashed:-1} (/,/^\$/p" "$dir/log")
            line+=" in$(grep -o ' in [^ ]*' <<<"$stack" | grep -v ' in _\| in raise\| in abort' |
                head -6 | sed 's/^ in / /' | tr -d '\n' || true)"
            if grep -q NIMBREL <<<"$stack"; then
                ours[$kind]=$((ours[$kind] + 1))
                line+=" (a NIMBREL frame)"
            fi
        fi
        if [ "$memcheck" != 0 ]; then
            # Each report is a block of lines between empty ones; one that names a frame in the
            # plug-in's binaries (its stack, or its block's allocation or release) is NIMBREL's.
            line+=" memcheck: $(sed 's/^==[0-9]*== \{0,1\}//' "$dir/log" | awk -v RS= '
                /^(Invalid|Mismatched|Source and destination overlap|Syscall param)/ {
                    all++; if (/NIMBREL/) ours++ }
                END { printf "%d reports, %d with a NIMBREL frame", all, ours }')"
        fi
        for export in first reopened; do
            if [ ! -f "$dir/out/$export.wav" ]; then
                line+=" $export:missing"
                continue
            fi
            if ! read -r bad lag correlation < <(/usr/bin/python3 scripts/ardour/wavs.py check \
                "$dir/out/$export.wav" "$work/expected-$kind.wav"); then
                line+=" $export:unreadable"
                continue
            fi
            line+=" $export: absurd $bad, lag $lag ($correlation)"
            [ "$bad" = 0 ] || absurd[$kind]=$((absurd[$kind] + 1))
            [ "$lag" = 0 ] || late[$kind]=$((late[$kind] + 1))
        done
        echo "$line" | tee -a "$summary"
        # Keep what shows a fault; the rest only costs disk.
        if [[ "$line" != *CRASH* && "$line" != *missing* && "$line" == *"absurd 0, lag 0 "*"absurd 0, lag 0 "* &&
              "$line" != *"memcheck: "[1-9]* ]]; then
            rm -rf "$dir"
        fi
    done
done

echo
printf '%-6s %6s %8s %11s %6s %15s %13s\n' plugin runs crashes "in NIMBREL" hangs "absurd exports" "late exports" |
    tee -a "$summary"
for kind in "${kinds[@]}"; do
    printf '%-6s %6d %8d %11d %6d %15d %13d\n' "$kind" "${done[$kind]}" "${crashes[$kind]}" "${ours[$kind]}" \
        "${hangs[$kind]}" "${absurd[$kind]}" "${late[$kind]}" | tee -a "$summary"
done
echo "(two exports per run; logs of runs with a finding in $work/runs)"
