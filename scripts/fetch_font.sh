#!/usr/bin/env bash
# Fetches the editor's text face, Source Sans Pro Regular (OFL-1.1), from the npm registry into
# a folder: <dest>/source_sans_pro.otf and its licence <dest>/source_sans_pro.LICENSE.md.
# The font file is checked against a pinned SHA-256, so every build embeds the same bytes.
# Usage: scripts/fetch_font.sh <dest-folder>
set -euo pipefail

package="source-sans-pro@3.6.0"
font_in_package="package/OTF/SourceSansPro-Regular.otf"
licence_in_package="package/LICENSE.md"
font_sha256="7134d229b15cdd0827376d8a24f6f531f616eb1b3fecd16e1cf8a86d0bf6bc51"

if [ $# -ne 1 ]; then
    echo "usage: $0 <dest-folder>" >&2
    exit 2
fi
dest="$1"
font="$dest/source_sans_pro.otf"
licence="$dest/source_sans_pro.LICENSE.md"

sha_of() { sha256sum "$1" | cut -d' ' -f1; }

if [ -f "$font" ] && [ -f "$licence" ] && [ "$(sha_of "$font")" = "$font_sha256" ]; then
    exit 0
fi

if ! command -v npm >/dev/null 2>&1; then
    echo "fetch_font: npm is missing; run scripts/setup.sh first" >&2
    exit 1
fi

mkdir -p "$dest"
work="$(mktemp -d "$dest/.fetch_font.XXXXXX")"
trap 'rm -rf "$work"' EXIT

(cd "$work" && npm pack --silent "$package" >/dev/null)
tarball="$(ls "$work"/*.tgz)"
tar -xzf "$tarball" -C "$work" "$font_in_package" "$licence_in_package"

actual="$(sha_of "$work/$font_in_package")"
if [ "$actual" != "$font_sha256" ]; then
    echo "fetch_font: $package gave a font with SHA-256 $actual, expected $font_sha256" >&2
    exit 1
fi

cp "$work/$licence_in_package" "$licence"
cp "$work/$font_in_package" "$font"
echo "fetch_font: $font"
