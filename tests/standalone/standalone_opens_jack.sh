#!/usr/bin/env bash
# Starts a dummy JACK server of its own (a unique name, so parallel runs never meet), starts the
# Standalone with a saved audio set-up that picks the device type named "JACK", and checks that
# its client joins that server with both outputs connected to the server's playback ports, which
# happens when JUCE opens the JACK device. The waits poll with a generous limit; nothing depends
# on how fast the machine is. Needs a display (run it under tests/common/run_on_own_display.sh).
# Usage: standalone_opens_jack.sh <Standalone program>
set -euo pipefail

standalone=$1
limit=${NIMBREL_JACK_WAIT_SECONDS:-120}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/nimbrel-jack.XXXXXX")
export JACK_DEFAULT_SERVER="nimbrel-test-$$-$RANDOM"
export JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
jackd_pid=""
app_pid=""

stop() {
    local pid=$1
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || return 0
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
cleanup() {
    stop "$app_pid"
    stop "$jackd_pid"
    rm -rf "$scratch"
}
trap cleanup EXIT

# wait_for <what> <command...>: polls the command until it succeeds, at most $limit seconds.
wait_for() {
    local what=$1
    shift
    local deadline=$((SECONDS + limit))
    until "$@" >/dev/null 2>&1; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "FAIL: $what (waited ${limit}s)" >&2
            return 1
        fi
        sleep 0.2
    done
}
running() { kill -0 "$1" 2>/dev/null; }
server_answers() { running "$jackd_pid" && jack_lsp; }
connected() { jack_lsp -c "$1" | grep -qx "[[:space:]]*$2"; }

jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$scratch/jackd.log" 2>&1 &
jackd_pid=$!
if ! wait_for "the dummy JACK server $JACK_DEFAULT_SERVER answers" server_answers; then
    cat "$scratch/jackd.log" >&2
    exit 1
fi

# The Standalone keeps its audio set-up in ~/.config/NIMBREL.settings; a private home holds one
# that names JACK and its "system" device.
mkdir -p "$scratch/home/.config"
cat >"$scratch/home/.config/NIMBREL.settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"/>
  </VALUE>
</PROPERTIES>
XML
HOME="$scratch/home" "$standalone" >"$scratch/standalone.log" 2>&1 &
app_pid=$!

status=0
for channel in 1 2; do
    if ! wait_for "NIMBREL:out_$channel connected to system:playback_$channel" \
        connected "NIMBREL:out_$channel" "system:playback_$channel"; then
        status=1
    fi
done
running "$app_pid" || { echo "FAIL: the Standalone exited" >&2; status=1; }
echo "Ports of the server $JACK_DEFAULT_SERVER and their connections:"
jack_lsp -c || true
if [ "$status" -ne 0 ]; then
    cat "$scratch/standalone.log" >&2
fi
exit "$status"
