#!/usr/bin/env bash
# Cross-builds downunder with a preset for another machine (arm64, armhf) and runs
# it here under qemu-user: the transcript tests, then its .deb and tarball
# checked as the native ones are, the tarball's static program under qemu-user
# with no system root.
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

quietly "$build_dir.log" "the $preset build could not be configured" \
    cmake -S "$source_dir" --preset "$preset" -B "$build_dir" "$@"
cmake --build "$build_dir" --target downunder

# run-downunder starts the program under its emulator, with the target's libraries.
DOWNUNDER_COMMAND="$build_dir/run-downunder" LANG=C.UTF-8 LC_ALL=C.UTF-8 "$transcript_tests"

bash "$source_dir/tests/release/package_test.sh" "$build_dir" "$version" "$transcript_tests" "$preset" \
    "$emulator" "/usr/$triplet"
