#!/bin/sh
# Reports how long skingen takes to write the English skin and how large the set is.
# Usage: bench/skingen.sh [build folder]   (default: build)
set -eu
build=${1:-build}
gen="$build/bin/skingen"
[ -x "$gen" ] || { echo "no $gen: build the target skingen first" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
start=$(date +%s%N)
"$gen" "$out"
end=$(date +%s%N)
files=$(find "$out" -type f | wc -l)
bytes=$(du -sb "$out" | cut -f1)
ms=$(( (end - start) / 1000000 ))
echo "skingen: ${ms} ms, ${files} files, $(( bytes / 1048576 )) MiB ($bytes bytes)"
