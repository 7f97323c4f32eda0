#!/usr/bin/env bash
# Opens the Standalone build on a virtual display, photographs its window, opens the settings menu
# with a click on the cog, photographs that, and closes the window with its close button.
# Usage: tests/gui/standalone_screenshots.sh <build folder>   (needs xvfb-run, xdotool, import)
# Writes <build>/screenshots/standalone-editor.png and standalone-menu.png; fails when the program
# does not come up, prints anything on stderr or does not quit cleanly.
set -euo pipefail

build=$(cd "${1:?build folder}" && pwd)
app="$build/NIMBREL_artefacts/Release/Standalone/NIMBREL"
out="$build/screenshots"
mkdir -p "$out"
[ -x "$app" ] || { echo "no Standalone build at $app" >&2; exit 1; }

if [ -z "${NIMBREL_ON_VIRTUAL_DISPLAY:-}" ]; then
    exec env NIMBREL_ON_VIRTUAL_DISPLAY=1 xvfb-run -a -s "-screen 0 1400x500x24" "$0" "$build"
fi

# A throw-away home, so the run neither reads nor writes the user's settings.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
log="$home/stderr.log"

HOME="$home" "$app" 2>"$log" >/dev/null &
pid=$!

window=""
for _ in $(seq 50); do
    window=$(xdotool search --name '^NIMBREL$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || { echo "the window did not appear" >&2; kill "$pid"; exit 1; }
sleep 2

eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y, WIDTH, HEIGHT
import -window root "$out/standalone-editor.png"

# The cog sits 35 px left of the editor's right edge and 15 px above its bottom; the window's
# border is one pixel.
xdotool mousemove $((X + WIDTH - 1 - 35)) $((Y + HEIGHT - 1 - 15)) click 1
sleep 1
import -window root "$out/standalone-menu.png"
xdotool key Escape
sleep 0.5

# The close button at the right end of the title bar.
xdotool mousemove $((X + WIDTH - 18)) $((Y + 13)) click 1
status=0
for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done
if kill -0 "$pid" 2>/dev/null; then
    echo "the program did not quit after its close button" >&2
    kill "$pid"
    status=1
else
    wait "$pid" || { echo "the program exited with status $?" >&2; status=1; }
fi

if [ -s "$log" ]; then
    echo "the program wrote to stderr:" >&2
    cat "$log" >&2
    status=1
fi
echo "screenshots: $out/standalone-editor.png $out/standalone-menu.png"
exit $status
