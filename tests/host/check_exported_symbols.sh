#!/usr/bin/env bash
# Usage: check_exported_symbols.sh <binary> <symbol>...
# Fails unless the binary's dynamic symbol table defines exactly the given symbols: everything
# else a plug-in exports can bind to the host's or another plug-in's code of the same name.
set -euo pipefail

binary=$1
shift
expected=$(printf '%s\n' "$@" | sort)
# The name is the last field; a versioned one carries @VERSION.
actual=$(nm -D --defined-only "$binary" | awk '{ print $NF }' | sed 's/@.*//' | sort)

if [ "$actual" != "$expected" ]; then
    echo "$binary exports $(printf '%s\n' "$actual" | grep -c .) symbols; expected exactly: $*" >&2
    echo "unexpected (first 40):" >&2
    comm -23 <(printf '%s\n' "$actual") <(printf '%s\n' "$expected") | head -40 >&2
    echo "missing:" >&2
    comm -13 <(printf '%s\n' "$actual") <(printf '%s\n' "$expected") >&2
    exit 1
fi
echo "$binary exports only: $*"
