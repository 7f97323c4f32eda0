#!/usr/bin/env bash
# Installs every Debian package that the build, the tests, the tools and the benchmarks need, and
# any further packages named as arguments (the load run's, for example).
# Works as root or through sudo; does nothing when everything is already installed.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache git
    juce-modules-source
    libasound2-dev libfreetype-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev
    libxcursor-dev libxcomposite-dev libgl-dev
    libpng-dev libjpeg-dev libflac-dev libvorbis-dev libogg-dev zlib1g-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    libfftw3-dev libzita-convolver-dev
    xvfb xauth fonts-dejavu-core
    xdotool imagemagick
    lv2-dev sordi liblilv-dev
    clang libclang-rt-dev clang-format
    pandoc weasyprint poppler-utils graphviz
    dpkg-dev file lintian help2man
    libjack-jackd2-dev jackd2
    "$@"
)

missing=()
# The editor font comes from the npm registry; any Node.js with npm will do.
if ! command -v npm >/dev/null 2>&1; then
    packages+=(npm)
fi
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
