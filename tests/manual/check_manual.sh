#!/usr/bin/env bash
# check_manual.sh <manual folder>
# Checks NIMBREL.pdf and NIMBREL.html in the folder against the pictures the build made in its
# figures/ folder: the PDF has its pages, each picture in it has the pixels of one made picture,
# every made picture appears in it, and the HTML page shows exactly the made pictures.
set -euo pipefail
manual=$1
pdf=$manual/NIMBREL.pdf
html=$manual/NIMBREL.html
figures=$manual/figures
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

[ -s "$pdf" ] || { echo "FAIL: no $pdf" >&2; exit 1; }
[ -s "$html" ] || { echo "FAIL: no $html" >&2; exit 1; }

# The ten damper pages alone take ten pages; the chapters before and after them at least eight.
pages=$(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')
[ "$pages" -ge 18 ] || fail "the PDF has $pages pages, expected at least 18"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A picture's identity: the hash of its pixels as a binary PPM (size and RGB samples; any alpha is
# dropped, as the PDF keeps it apart as a soft mask).
mkdir "$work/made" "$work/pdf"
mogrify -path "$work/made" -format ppm -alpha off -depth 8 "$figures"/*.png
declare -A made
for f in "$work/made"/*.ppm; do
    made["$(sha256sum < "$f" | cut -c1-64)"]=$(basename "$f" .ppm).png
done
[ "${#made[@]}" -ge 23 ] || fail "the build made ${#made[@]} distinct pictures, expected 23"

# Only the images themselves: soft masks are their transparency.
pdfimages -list "$pdf" | awk 'NR > 2 && $3 == "image" { print $2 }' > "$work/numbers"
pdfimages "$pdf" "$work/pdf/img"
declare -A seen
shown=0
while read -r number; do
    file=$(printf '%s/pdf/img-%03d.ppm' "$work" "$number")
    id=$(sha256sum < "$file" | cut -c1-64)
    shown=$((shown + 1))
    if [ -n "${made[$id]:-}" ]; then
        seen["${made[$id]}"]=1
    else
        fail "picture $number in the PDF is none of the build's pictures"
    fi
done < "$work/numbers"
[ "$shown" -ge 23 ] || fail "the PDF shows $shown pictures, expected at least 23"
for name in "${made[@]}"; do
    [ -n "${seen[$name]:-}" ] || fail "the PDF does not show figures/$name"
done

# The HTML page refers to the made pictures by relative paths, each one once.
grep -o '<img src="[^"]*"' "$html" | sed 's/<img src="//; s/"$//' | sort > "$work/html-images"
(cd "$figures" && ls *.png | sed 's|^|figures/|' | sort) > "$work/made-images"
diff -u "$work/made-images" "$work/html-images" >&2 || fail "the HTML page's pictures differ from the build's"

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "NIMBREL.pdf: $pages pages, $shown pictures, all made by the build; NIMBREL.html shows the same pictures"
