#!/usr/bin/env bash
# Cross-builds downunder with a preset for another machine (arm64, armhf) and runs
# it here under qemu-user: the transcript tests, then its .deb and tarball
# checked as the native ones are, the tarball's static program under qemu-user
# with no system root.
#
#   cross_test.sh SOURCE_DIR PRESET BUILD_DIR TRANSCRIPT_TESTS VERSION DEAL [CONFIGURE OPTIONS]
set -euo pipefail
source_dir=$1 preset=$2 build_dir=$3 transcript_tests=$4 version=$5 deal=$6
shift 6 # the rest: options for the cross-build's configure step

source "$(dirname "$0")/require.sh"
case $preset in
arm64) triplet=aarch64-linux-gnu emulator=qemu-aarch64 ;;
armhf) triplet=arm-linux-gnueabihf emulator=qemu-arm ;;
*) echo "FAIL: no such cross preset: $preset" && exit 1 ;;
esac
require "$triplet-g++" "g++-$triplet"
require "$emulator" qemu-user

cmake -S "$source_dir" --preset "$preset" -B "$build_dir" "$@" >"$build_dir.log" 2>&1 || {
    cat "$build_dir.log"
    echo "FAIL: the $preset build could not be configured"
    exit 1
}
cmake --build "$build_dir" --target downunder

# run-downunder starts the program under its emulator, with the target's libraries.
DOWNUNDER_COMMAND="$build_dir/run-downunder" LANG=C.UTF-8 LC_ALL=C.UTF-8 "$transcript_tests"

bash "$source_dir/tests/package_test.sh" "$build_dir" "$version" "$deal" "$transcript_tests" "$preset" \
    "$emulator" "/usr/$triplet"
