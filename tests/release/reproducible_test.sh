#!/usr/bin/env bash
# Builds the packages twice from the source tarball, as two packagers would:
# unpacked in two folders, with no .git and no SOURCE_DATE_EPOCH, one build
# after the other, with another umask, time zone and locale. The .debs and
# tarballs of amd64, arm64 and armhf, the Windows zip and the web page's zip
# must come out byte for byte the same, every time in them the date of the
# CHANGELOG's newest entry; where they differ, diffoscope shows why. Then
# the other two sources of that time: SOURCE_DATE_EPOCH, and a git
# checkout's last commit.
#
#   reproducible_test.sh SOURCE_DIR BUILD_DIR WORK_DIR VERSION
set -euo pipefail
source_dir=$1 build_dir=$2 work=$3 version=$4

source "$(dirname "$0")/../lib.sh"
require dpkg-parsechangelog dpkg-dev
require strip-nondeterminism strip-nondeterminism
require x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix
require diffoscope diffoscope
require em++ emscripten
require aarch64-linux-gnu-g++ g++-aarch64-linux-gnu
require arm-linux-gnueabihf-g++ g++-arm-linux-gnueabihf
require npm npm

rm -rf "$work"
mkdir -p "$work"

# The source tarball, made by the package_source target: the source as a
# release download has it, with no .git and no build folder.
quietly "$work/source.log" "the package_source target failed" \
    cmake --build "$build_dir" --target package_source
source_tarball="$build_dir/downunder-$version.tar.gz"
[[ -f $source_tarball ]] || fail "no $source_tarball"
listing=$(tar -tzf "$source_tarball")
! grep -E '^downunder-[^/]+/(\.git|build|(.*/)?node_modules)(/|$)' <<<"$listing" ||
    fail "the source tarball holds the files above, which are no source"
if [[ -e $source_dir/.git ]] && command -v git >/dev/null; then
    # Every file of the checkout, none left out.
    tracked=$(git -C "$source_dir" ls-files | sed "s|^|downunder-$version/|" | sort)
    left_out=$(comm -23 <(echo "$tracked") <(sort <<<"$listing"))
    [[ -z $left_out ]] || fail "the source tarball leaves out:"$'\n'"$left_out"
fi

packages=("build/release/downunder_${version}_amd64.deb" "build/release/downunder-${version}-Linux-x86_64.tar.gz"
    "build/arm64/downunder_${version}_arm64.deb" "build/arm64/downunder-${version}-Linux-arm64.tar.gz"
    "build/armhf/downunder_${version}_armhf.deb" "build/armhf/downunder-${version}-Linux-armhf.tar.gz"
    "build/mingw/downunder-${version}-win64.zip" "build/web/downunder-${version}-web.zip")

# build NAME UMASK TZ LOCALE
build() {
    mkdir -p "$work/$1"
    tar -xzf "$source_tarball" -C "$work/$1"
    quietly "$work/$1.log" "the packages of build $1 could not be made" \
        make_packages "$work/$1/downunder-$version" "$2" "$3" "$4"
}
make_packages() ( # source umask TZ locale, in a subshell of its own
    umask "$2"
    export TZ=$3 LC_ALL=$4
    unset SOURCE_DATE_EPOCH
    cd "$1"
    for preset in release arm64 armhf mingw web; do
        cmake --preset "$preset" -DDOWNUNDER_TESTS=OFF
        cmake --build --preset "$preset" --target package
    done
)
build one 0022 UTC C.UTF-8
build two 0077 Asia/Tokyo C

for package in "${packages[@]}"; do
    one="$work/one/downunder-$version/$package" two="$work/two/downunder-$version/$package"
    if ! cmp -s "$one" "$two"; then
        diffoscope --text - "$one" "$two" | head -n 200 || true
        fail "$(basename "$package") differs between the two builds (above)"
    fi
    echo "ok: $(sha256sum "$one" | cut -c1-64)  $(basename "$package"), twice"
done

# Every file in the .deb carries the CHANGELOG's date, as dpkg reads it.
changelog_epoch=$(dpkg-parsechangelog -l "$source_dir/CHANGELOG" -S Timestamp)
deb="$work/one/downunder-$version/${packages[0]}"
times=$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv --full-time | awk '{ print $4, $5 }' | sort -u)
[[ $times == "$(date -u -d "@$changelog_epoch" '+%Y-%m-%d %H:%M:%S')" ]] ||
    fail "the .deb from the source tarball carries other times than the CHANGELOG's:"$'\n'"$times"

# The time cpack takes (cmake/source_date_epoch.cmake): SOURCE_DATE_EPOCH
# first, else a checkout's last commit, else the CHANGELOG.
epoch_of() { # source-folder [SOURCE_DATE_EPOCH]
    env -u SOURCE_DATE_EPOCH ${2:+SOURCE_DATE_EPOCH=$2} \
        cmake -DSOURCE_DIR="$1" -P "$source_dir/cmake/source_date_epoch.cmake"
}
unpacked="$work/one/downunder-$version"
[[ $(epoch_of "$unpacked") == "$changelog_epoch" ]] ||
    fail "without .git, the time is not the CHANGELOG's ($changelog_epoch) but $(epoch_of "$unpacked")"
[[ $(epoch_of "$unpacked" 1234567890) == 1234567890 ]] || fail "SOURCE_DATE_EPOCH does not decide the time"
if [[ -e $source_dir/.git ]] && command -v git >/dev/null; then
    commit_epoch=$(git -C "$source_dir" log -1 --format=%ct)
    [[ $(epoch_of "$source_dir") == "$commit_epoch" ]] ||
        fail "in a git checkout, the time is not its last commit's ($commit_epoch)"
    echo "ok: times from SOURCE_DATE_EPOCH, the last commit ($commit_epoch), the CHANGELOG ($changelog_epoch)"
else
    echo "ok: times from SOURCE_DATE_EPOCH and the CHANGELOG ($changelog_epoch);" \
        "the last commit's not checked: $source_dir is no git checkout"
fi
