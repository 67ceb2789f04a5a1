#!/usr/bin/env bash
# Cross-builds downunder with a preset for another machine (arm64, armhf) and runs
# it here under qemu-user: the transcript tests, then its .deb and tarball
# checked as the native ones are, the tarball's static program under qemu-user
# with no system root.
#
# Under qemu each run of the program is slow and takes one core, so the
# transcript tests run in shards side by side (every test still runs, in one
# shard or another), and beside the package checks.
#
#   cross_test.sh SOURCE_DIR PRESET BUILD_DIR TRANSCRIPT_TESTS VERSION [CONFIGURE OPTIONS]
set -euo pipefail
source_dir=$1 preset=$2 build_dir=$3 transcript_tests=$4 version=$5
shift 5 # the rest: options for the cross-build's configure step

source "$(dirname "$0")/../lib.sh"
case $preset in
arm64) triplet=aarch64-linux-gnu emulator=qemu-aarch64 ;;
armhf) triplet=arm-linux-gnueabihf emulator=qemu-arm ;;
*) fail "no such cross preset: $preset" ;;
esac
require "$triplet-g++" "g++-$triplet"
require "$emulator" qemu-user
jobs=$(nproc 2>/dev/null || echo 2)

quietly "$build_dir.log" "the $preset build could not be configured" \
    cmake -S "$source_dir" --preset "$preset" -B "$build_dir" "$@"
# Everything the packages hold, built with every core; the package target
# then has only to pack.
quietly "$build_dir/build.log" "the $preset build failed" cmake --build "$build_dir" -j "$jobs"

# run-downunder starts the program under its emulator, with the target's libraries.
start_shards 4 "$build_dir/transcripts" \
    env DOWNUNDER_COMMAND="$build_dir/run-downunder" LANG=C.UTF-8 LC_ALL=C.UTF-8 "$transcript_tests"

packages_status=0
bash "$source_dir/tests/release/package_test.sh" "$build_dir" "$version" "$transcript_tests" "$preset" \
    "$emulator" "/usr/$triplet" || packages_status=$?

wait_for_shards "the $preset build under $emulator" "$build_dir/transcripts"
((packages_status == 0)) || exit "$packages_status"
