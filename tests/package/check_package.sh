#!/usr/bin/env bash
# Makes the Debian package of a built tree in a scratch folder and checks it: the name and
# control fields, the exact file list with owners and modes (dpkg-deb -c), stripped binaries,
# lintian with no errors, and a host scan of the plug-ins unpacked from it (dpkg-deb -x).
# Usage: check_package.sh <build folder> <version> <scan program> [<run on a display of its own>]
set -euo pipefail

build=$1
version=$2
scan=$3
xvfb_run=${4:-}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/nimbrel-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log"
    echo "FAIL: cpack could not make the package" >&2
    exit 1
fi
deb="$scratch/out/nimbrel_${version}_amd64.deb"
if [ ! -f "$deb" ]; then
    echo "FAIL: no $(basename "$deb"); cpack made: $(cd "$scratch/out" && ls -- *.deb 2>/dev/null)" >&2
    exit 1
fi

# Control fields: dpkg-shlibdeps found the linked libraries, the X11 ones JUCE opens are named.
for field in "Package: nimbrel" "Version: $version" "Architecture: amd64" "Section: sound"; do
    dpkg-deb -f "$deb" "${field%%:*}" | grep -qx "${field#*: }" || fail "control field is not '$field'"
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libc6 libstdc++6 libasound2 libfreetype6 libpng16-16 libx11-6; do
    [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] || fail "Depends lacks $library"
done

# The file list: exactly these files (plus whatever the manual's install rules add), owned by
# root, with executables and data files at their usual modes.
expected="$scratch/expected" listed="$scratch/listed"
cat >"$expected" <<'EOF'
-rwxr-xr-x ./usr/bin/nimbrel
-rwxr-xr-x ./usr/bin/nimbrel-standalone
-rw-r--r-- ./usr/lib/lv2/NIMBREL.lv2/libNIMBREL.so
-rw-r--r-- ./usr/lib/lv2/NIMBREL.lv2/dsp.ttl
-rw-r--r-- ./usr/lib/lv2/NIMBREL.lv2/manifest.ttl
-rw-r--r-- ./usr/lib/lv2/NIMBREL.lv2/ui.ttl
-rw-r--r-- ./usr/lib/vst3/NIMBREL.vst3/Contents/x86_64-linux/NIMBREL.so
-rw-r--r-- ./usr/share/applications/nimbrel.desktop
-rw-r--r-- ./usr/share/doc/nimbrel/changelog.gz
-rw-r--r-- ./usr/share/doc/nimbrel/copyright
-rw-r--r-- ./usr/share/icons/hicolor/256x256/apps/nimbrel.png
-rw-r--r-- ./usr/share/man/man1/nimbrel-standalone.1.gz
-rw-r--r-- ./usr/share/man/man1/nimbrel.1.gz
EOF
cmake --install "$build" --component manual --prefix "$scratch/manual" >/dev/null
(cd "$scratch/manual" 2>/dev/null && find . -type f -printf '-rw-r--r-- ./usr/%P\n') >>"$expected" || true
sort -o "$expected" "$expected"

contents=$(dpkg-deb -c "$deb")
echo "$contents"
echo "$contents" | awk '$1 !~ /^d/ { print $1, $6 }' | sort >"$listed"
diff -u "$expected" "$listed" || fail "the package's files differ from the expected list (- expected, + packaged)"
echo "$contents" | awk '$2 != "root/root"' | grep . && fail "files not owned by root"

mkdir "$scratch/root"
dpkg-deb -x "$deb" "$scratch/root"
while IFS= read -r binary; do
    file -b "$binary" | grep -q "not stripped" && fail "not stripped: ${binary#"$scratch"/root}"
done < <(find "$scratch/root" -type f \( -name '*.so' -o -path '*/usr/bin/*' \))

# Lintian reads no configuration from the home folder; its tags are printed either way. Its
# spelling check of binaries is left out: it only informs (JUCE's own strings), and reading the
# 130 MB of binaries for it takes half of lintian's time.
if ! lintian --no-cfg --fail-on error --display-level '>=pedantic' -X binaries/spelling "$deb"; then
    fail "lintian reports errors"
fi

mkdir "$scratch/home"
xvfb=()
if [ -n "$xvfb_run" ]; then
    xvfb=("$xvfb_run")
fi
HOME="$scratch/home" NIMBREL_PACKAGE_ROOT="$scratch/root" "${xvfb[@]}" "$scan" || fail "host scan of the unpacked plug-ins"

[ "$failures" -eq 0 ]
