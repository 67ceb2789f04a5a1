#!/usr/bin/env bash
# Builds the packages twice from one source, as two strangers would: in two
# folders, one after the other, with another umask, time zone and locale, and
# SOURCE_DATE_EPOCH once set and once left to the last commit. The .debs and
# tarballs of amd64, arm64 and armhf, the Windows zip and the web page's zip
# must come out byte for byte the same; where they do not, diffoscope shows why.
#
#   reproducible_test.sh SOURCE_DIR WORK_DIR VERSION
set -euo pipefail
source_dir=$1 work=$2 version=$3

source "$(dirname "$0")/lib.sh"
require git git
require strip-nondeterminism strip-nondeterminism
require x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix
require diffoscope diffoscope
require em++ emscripten
require aarch64-linux-gnu-g++ g++-aarch64-linux-gnu
require arm-linux-gnueabihf-g++ g++-arm-linux-gnueabihf
require npm npm

epoch=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null) ||
    fail "$source_dir is not a git checkout: the fallback to its last commit cannot be tested"
rm -rf "$work"
packages=("build/release/downunder_${version}_amd64.deb" "build/release/downunder-${version}-Linux.tar.gz"
    "build/arm64/downunder_${version}_arm64.deb" "build/arm64/downunder-${version}-Linux-arm64.tar.gz"
    "build/armhf/downunder_${version}_armhf.deb" "build/armhf/downunder-${version}-Linux-armhf.tar.gz"
    "build/mingw/downunder-${version}-win64.zip" "build/web/downunder-${version}-web.zip")

# build NAME UMASK TZ LOCALE [SOURCE_DATE_EPOCH]
build() {
    local copy="$work/$1/downunder"
    mkdir -p "$copy"
    (cd "$source_dir" && tar --exclude=./build -cf - .) | tar -xf - -C "$copy"
    quietly "$work/$1.log" "the packages of build $1 could not be made" \
        make_packages "$copy" "$2" "$3" "$4" "${5:-}"
}
make_packages() ( # copy umask TZ locale SOURCE_DATE_EPOCH-or-empty, in a subshell of its own
    umask "$2"
    export TZ=$3 LC_ALL=$4
    if [[ -n $5 ]]; then export SOURCE_DATE_EPOCH=$5; else unset SOURCE_DATE_EPOCH; fi
    cd "$1"
    for preset in release arm64 armhf mingw web; do
        cmake --preset "$preset" -DDOWNUNDER_TESTS=OFF
        cmake --build --preset "$preset" --target package
    done
)
build one 0022 UTC C.UTF-8
build two 0077 Asia/Tokyo C "$epoch"

for package in "${packages[@]}"; do
    one="$work/one/downunder/$package" two="$work/two/downunder/$package"
    if ! cmp -s "$one" "$two"; then
        diffoscope --text - "$one" "$two" | head -n 200 || true
        fail "$(basename "$package") differs between the two builds (above)"
    fi
    echo "ok: $(sha256sum "$one" | cut -c1-64)  $(basename "$package"), twice"
done
