#!/usr/bin/env bash
# Instructions per picture of the live path beside the bare loops, counted by callgrind:
# the same figure on every run, whatever else the machine does. User-space instructions
# only (the kernel's receive and wake-ups are not counted, nor caches). Report only.
# Usage: bench/live_instructions.sh [build folder] [N streams] [seconds] [CIF|D1]
set -euo pipefail
build=${1:-build}
streams=${2:-4}
seconds=${3:-6}
kind=${4:-CIF}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

TAVIX_BENCH_TOTALS=1 valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" \
  "$build/bin/bench_live" "$seconds" "$kind" "$streams" wall clip >"$work/bench.txt" 2>"$work/valgrind.txt"
callgrind_annotate --inclusive=yes --threshold=100 --auto=no "$work/cg.out" >"$work/annotate.txt" 2>/dev/null

# Inclusive instructions of the first line naming a function with its library.
inclusive() {
  grep -F "$1" "$work/annotate.txt" | grep -F "[" | head -1 | awk '{gsub(",", "", $1); print $1}'
}
decode=$(inclusive "tavix::playsdk::DecodePool::Run()")
media=$(inclusive "tavix::netsdk::MediaLink::Run(")
bare=$(inclusive "BareDecoder::Feed(")
read -r shown bareShown < <(awk '/^totals:/ {print $2, $8}' "$work/bench.txt")

grep -E "^$kind " "$work/bench.txt" | sed 's/^/under valgrind: /'
awk -v d="${decode:-0}" -v m="${media:-0}" -v b="${bare:-0}" -v s="${shown:-0}" -v bs="${bareShown:-0}" \
    -v n="$streams" -v k="$kind" 'BEGIN {
  if (s == 0 || bs == 0) { print "no pictures counted"; exit 1 }
  printf "%s N=%d: %d pictures shown, %d decoded by the bare loops\n", k, n, s, bs
  printf "instructions per picture: client %.0f (decode workers %.0f, media links %.0f), bare %.0f, ratio %.3f\n",
         (d + m) / s, d / s, m / s, b / bs, ((d + m) / s) / (b / bs)
}'
