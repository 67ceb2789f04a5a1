#!/usr/bin/env bash
# The program's cost, counted in instructions by callgrind (the same count on a
# busy machine or an idle one), against the plain program on the same input:
# 20 full passes of 100 cards and 255 trials, output to /dev/null.
set -euo pipefail
program=$1 plain=$2 limit=$3

source "$(dirname "$0")/../lib.sh"
require valgrind valgrind

input=$(mktemp)
out=$(mktemp -d)
trap 'rm -rf "$input" "$out"' EXIT
for _ in $(seq 20); do echo '100 255'; done >"$input"

instructions() { # program
    valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.out" "$1" <"$input" >/dev/null 2>"$out/log"
    sed -n 's/^summary: //p' "$out/callgrind.out"
}
ours=$(instructions "$program")
theirs=$(instructions "$plain")
ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.3f", a / b }')
echo "downunder: $ours instructions; the plain program: $theirs; ratio $ratio (limit $limit)"
awk -v r="$ratio" -v l="$limit" 'BEGIN { exit !(r <= l) }' ||
    fail "the program costs more than $limit of the plain program"
