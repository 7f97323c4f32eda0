#!/usr/bin/env bash
# Builds the Debian package build/nimbrel_<version>_amd64.deb: the plug-ins in /usr/lib/vst3 and
# /usr/lib/lv2, `nimbrel` and `nimbrel-standalone` in /usr/bin with a desktop entry and icon, and
# the documentation in /usr/share/doc/nimbrel. Install it with `sudo apt install ./build/nimbrel_*.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${NIMBREL_BUILD_DIR:-build}
./scripts/build.sh
(cd "$build_dir" && cpack)
ls "$build_dir"/nimbrel_*_amd64.deb
