#!/usr/bin/env bash
# Usage: run_on_own_display.sh <command> [args...]
# Runs the command on a virtual X display of its own. The server picks a free display number
# itself (-displayfd), so tests started in parallel never race for one, and the user's DISPLAY,
# XAUTHORITY and desktop never enter the test.
set -euo pipefail

work=$(mktemp -d "${TMPDIR:-/tmp}/nimbrel-display-XXXXXX")
server=
cleanup()
{
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/server.log" &
server=$!

# The server writes its display number once it accepts connections; a loaded machine may take a
# while to start it, hence the generous limit.
if ! read -r -t 120 number <"$work/display"; then
    echo "run_on_own_display: the virtual display did not start within 120 s:" >&2
    cat "$work/server.log" >&2
    exit 1
fi

unset XAUTHORITY WAYLAND_DISPLAY
status=0
DISPLAY=":$number" "$@" || status=$?
exit "$status"
