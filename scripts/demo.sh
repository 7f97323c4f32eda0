#!/usr/bin/env bash
# Installs what is needed, builds everything, installs the plug-ins into ~/.vst3 and ~/.lv2 and
# renders the demo through the reverb into ./nimbrel-demo.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${NIMBREL_BUILD_DIR:-build}
./scripts/build.sh
cmake --install "$build_dir" --component plugins
echo "Plug-ins installed in $HOME/.vst3/NIMBREL.vst3 and $HOME/.lv2/NIMBREL.lv2"

nimbrel="$build_dir/tools/nimbrel/nimbrel"
if [ -x "$nimbrel" ]; then
    "$nimbrel" demo nimbrel-demo
    echo "Demo files written to $(pwd)/nimbrel-demo"
fi
