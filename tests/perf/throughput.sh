#!/usr/bin/env bash
# The program's throughput against cat, the floor of writing its output once:
# a gigabyte of output (m = 100, n = 2,000,000) into /dev/null, beside cat
# copying the same bytes from the page cache into /dev/null. Whole processes,
# in pairs run back to back (which goes first alternates), the median of the
# pairs' ratios. Then the peak memory (max RSS, the median of a few runs) of the
# program and of the plain program on the cost check's input. A benchmark: it
# prints its figures and fails only when a program does, never on a time.
#
#   tests/perf/throughput.sh build/release/downunder build/release/tests/plain_deal [pairs [trials]]
set -euo pipefail
deal=$1 plain=$2 pairs=${3:-21} trials=${4:-2000000}

source "$(dirname "$0")/../lib.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "100 $trials" >"$work/input"
# The bytes cat copies: the program's own output, now in the page cache.
"$deal" <"$work/input" >"$work/output"
bytes=$(stat -c %s "$work/output")
cat "$work/output" >/dev/null

seconds() { # command... : its wall time, in seconds
    local start=$EPOCHREALTIME
    "$@"
    awk -v s="$start" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.6f\n", e - s }'
}
ours() { "$deal" <"$work/input" >/dev/null; }
theirs() { cat "$work/output" >/dev/null; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >"$work/pairs"
for ((i = 0; i < pairs; i++)); do
    if ((i % 2 == 0)); then
        a=$(seconds ours) b=$(seconds theirs)
    else
        b=$(seconds theirs) a=$(seconds ours)
    fi
    echo "$a $b" >>"$work/pairs"
done
ratio=$(awk '{ print $1 / $2 }' "$work/pairs" | median)
ourTime=$(awk '{ print $1 }' "$work/pairs" | median)
catTime=$(awk '{ print $2 }' "$work/pairs" | median)
awk -v n="$bytes" -v a="$ourTime" -v b="$catTime" -v r="$ratio" -v p="$pairs" 'BEGIN {
    printf "%d bytes into /dev/null, medians of %d pairs:\n", n, p
    printf "  downunder %.3f s (%.2f GB/s), cat %.3f s (%.2f GB/s); ratio %.2f\n",
           a, n / a / 1e9, b, n / b / 1e9, r
}'

require /usr/bin/time time
for _ in $(seq 20); do echo '100 255'; done >"$work/cost-input"
peak() { # program: median max RSS in kB of five runs
    for _ in 1 2 3 4 5; do
        /usr/bin/time -f %M -o "$work/rss" "$1" <"$work/cost-input" >/dev/null
        cat "$work/rss"
    done | median
}
echo "peak memory (max RSS, median of five): downunder $(peak "$deal") kB, the plain program $(peak "$plain") kB"
