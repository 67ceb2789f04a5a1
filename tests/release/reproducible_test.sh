#!/usr/bin/env bash
# Builds every package (the .debs and tarballs of amd64, arm64 and armhf, the
# Windows zip and the web page's zip) several times, as packagers and the
# release would, with no SOURCE_DATE_EPOCH, and each time with another
# umask, time zone and locale; all must come out byte for byte the same,
# every time in them the date of the CHANGELOG's newest entry. Where they
# differ, diffoscope shows why.
#
# In a git checkout: a clone of its commit, with stray files beside the
# commit's, makes the packages and the source tarball (package_source);
# the tarball holds the commit's files and nothing else, and a second clone
# made later gives the same bytes. (What is not committed is not tested.)
# Without git: the build folder's package_source. Then, from that tarball,
# unpacked by a plain tar -xzf: the packages again under C, in a folder named
# in Japanese with a space (ダウン ロード) on another disk (tmpfs, /dev/shm),
# and again under ja_JP.UTF-8, whose tools speak Japanese; and the tarball
# made there is the tarball. Every time the tarball carries is past, so make
# sees no clock skew there and a build again compiles nothing. Last, the
# release gathered with its SHA256SUMS (the checksums target), which
# sha256sum -c verifies, and the other source of the packages' time,
# SOURCE_DATE_EPOCH.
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
require sha256sum coreutils

rm -rf "$work"
mkdir -p "$work"
name=downunder-$version
packages=("build/release/downunder_${version}_amd64.deb" "build/release/downunder-${version}-Linux-x86_64.tar.gz"
    "build/arm64/downunder_${version}_arm64.deb" "build/arm64/downunder-${version}-Linux-arm64.tar.gz"
    "build/armhf/downunder_${version}_armhf.deb" "build/armhf/downunder-${version}-Linux-armhf.tar.gz"
    "build/mingw/downunder-${version}-win64.zip" "build/web/downunder-${version}-web.zip")
source_tarball_in=build/release/$name.tar.gz # in a source folder

# make_packages SOURCE UMASK TZ LOCALE [TARGET...]: every preset's packages,
# in a subshell of its own, under that umask, time zone and locale (LANG and
# LC_ALL, so that every tool speaks its language); the release build makes
# the TARGETs too.
make_packages() (
    local source=$1
    umask "$2"
    export TZ=$3 LANG=$4 LC_ALL=$4
    unset SOURCE_DATE_EPOCH LANGUAGE
    shift 4
    cd "$source"
    for preset in release arm64 armhf mingw web; do
        cmake --preset "$preset" -DDOWNUNDER_TESTS=OFF
        cmake --build --preset "$preset" --target package
        # Each file compiled once: built again, nothing is out of date.
        again=$(cmake --build --preset "$preset" 2>&1)
        ! grep -E 'Building|Linking' <<<"$again" ||
            { echo "FAIL: $preset, built again, builds again"; exit 1; }
    done
    for target; do
        cmake --build --preset release --target "$target"
    done
)
# Each build runs in the background, in its own folder, beside the others.
builds=() running=() pids=()
start_build() { # name source umask TZ locale [target...]
    local name=$1
    shift
    builds+=("$name") running+=("$name")
    quietly "$work/$name.log" "the packages of build $name could not be made" make_packages "$@" &
    pids+=($!)
}
wait_builds() {
    local i failed=
    for i in "${!pids[@]}"; do
        wait "${pids[$i]}" || failed+=" ${running[$i]}"
    done
    running=() pids=()
    [[ -z $failed ]] || fail "builds that failed:$failed"
}
declare -A source_of # build name -> its source folder
# As rpmbuild and makepkg unpack: with the times the tarball carries.
unpack() { # tarball folder
    mkdir -p "$2"
    tar -xzf "$1" -C "$2"
}
# Another disk than $work's, for one build: tmpfs, whose directories have
# other sizes and another order than ext4's.
other_disk=
if [[ $(stat -f -c %T /dev/shm 2>/dev/null) == tmpfs && $(stat -f -c %T "$work") != tmpfs && -w /dev/shm ]]; then
    other_disk=$(mktemp -d /dev/shm/downunder-reproducible.XXXXXX)
    trap 'rm -rf "$other_disk"' EXIT
else
    why="no tmpfs at /dev/shm beside $work's disk: the packages are not compared across disks"
    [[ -z ${DOWNUNDER_REQUIRE_ALL_TOOLS:-} ]] || fail "$why"
    echo "SKIPPED, the build on another disk: $why"
fi

git_checkout=
[[ -e $source_dir/.git ]] && command -v git >/dev/null && git_checkout=yes
if [[ -n $git_checkout ]]; then
    commit=$(git -C "$source_dir" rev-parse HEAD)
    clone() { # folder
        git clone -q --no-checkout "$source_dir" "$1"
        git -C "$1" -c advice.detachedHead=false checkout -q --detach "$commit"
    }
    clone "$work/git"
    # What a developer's folder holds beside the commit, none of which is source.
    echo "to do" >"$work/git/notes.txt"
    head -c 4096 /dev/urandom >"$work/git/core"
    mkdir -p "$work/git/build-debug" && echo "#" >"$work/git/build-debug/CMakeCache.txt"
    source_of[git]=$work/git
    (cd "$work/git" && cmake --preset release -DDOWNUNDER_TESTS=OFF &&
        cmake --build --preset release --target package_source) >"$work/source.log" 2>&1 ||
        fail "the package_source target failed in a clone ($work/source.log)"
    source_tarball=$work/git/$source_tarball_in
    [[ -f $source_tarball ]] || fail "package_source made no $source_tarball"
    start_build git "$work/git" 0022 UTC C.UTF-8

    # Exactly the commit's files, each as the commit has it.
    listing=$(tar -tzf "$source_tarball" | grep -v '/$')
    expected=$(git -C "$source_dir" ls-tree -r --name-only "$commit" | sed "s|^|$name/|" | LC_ALL=C sort)
    [[ $listing == "$expected" ]] ||
        fail "the source tarball is not the commit's files:"$'\n'"$(diff <(echo "$expected") <(echo "$listing") || true)"
    unpack "$source_tarball" "$work/unpacked-tarball"
    mkdir -p "$work/unpacked-commit"
    git -C "$source_dir" archive --prefix="$name/" "$commit" | tar -x -C "$work/unpacked-commit" --touch
    diff -r "$work/unpacked-commit" "$work/unpacked-tarball" >"$work/differing" ||
        fail "the source tarball's files differ from the commit's:"$'\n'"$(cat "$work/differing")"
else
    quietly "$work/source.log" "the package_source target failed" \
        cmake --build "$build_dir" --target package_source
    source_tarball=$build_dir/$name.tar.gz
    [[ -f $source_tarball ]] || fail "no $source_tarball"
    echo "ok: the source tarball from $source_dir, which is no git checkout"
fi
# One time, owner 0 and the modes git knows, in byte order of the names.
verbose=$(TZ=UTC tar -tvzf "$source_tarball" --full-time)
# That time past: not later than the commit (without git, than now).
tarball_time=$(date -u -d "$(awk 'NR == 1 { print $4, $5 }' <<<"$verbose")" +%s)
latest=$(date +%s)
[[ -z $git_checkout ]] || latest=$(git -C "$source_dir" log -1 --format=%ct "$commit")
((tarball_time <= latest)) ||
    fail "the source tarball's time $(date -u -d "@$tarball_time" -R) is later than $([[ -n $git_checkout ]] && echo its commit || echo now), $(date -u -d "@$latest" -R)"
[[ $(awk '{ print $2, $4, $5 }' <<<"$verbose" | sort -u | wc -l) == 1 && $(awk '{ print $2 }' <<<"$verbose" | sort -u) == 0/0 ]] ||
    fail "the source tarball's owners and times vary:"$'\n'"$(awk '{ print $2, $4, $5 }' <<<"$verbose" | sort | uniq -c)"
! awk '{ print $1 }' <<<"$verbose" | grep -qvxE -- '-rw-r--r--|-rwxr-xr-x|drwxr-xr-x' ||
    fail "the source tarball has other modes than 644, 755:"$'\n'"$verbose"
names=$(tar -tzf "$source_tarball")
[[ $names == "$(LC_ALL=C sort <<<"$names")" ]] || fail "the source tarball is not in the order of its names"
# gzip's header: no file name (flags 0) and no time (0).
header=$(od -An -tx1 -N8 "$source_tarball" | tr -d ' \n')
[[ $header == 1f8b080000000000 ]] || fail "the source tarball's gzip header keeps a name or a time: $header"

# From the source tarball, as a packager builds: under C, in a folder named in
# Japanese with a space, on tmpfs; under ja_JP.UTF-8.
one="${other_disk:-$work}/one/ダウン ロード"
unpack "$source_tarball" "$one"
source_of[one]=$one/$name
start_build one "$one/$name" 0077 Asia/Tokyo C package_source
if locale -a | grep -qx 'ja_JP.utf8'; then
    unpack "$source_tarball" "$work/ja"
    source_of[ja]=$work/ja/$name
    start_build ja "$work/ja/$name" 0002 America/New_York ja_JP.UTF-8
else
    why="the ja_JP.UTF-8 locale is not there (Debian: locales, then localedef -i ja_JP -f UTF-8 ja_JP.UTF-8)"
    [[ -z ${DOWNUNDER_REQUIRE_ALL_TOOLS:-} ]] || fail "$why"
    echo "SKIPPED, the build under ja_JP.UTF-8: $why"
    if [[ -z $git_checkout ]]; then # two builds at least
        unpack "$source_tarball" "$work/two"
        source_of[two]=$work/two/$name
        start_build two "$work/two/$name" 0022 UTC C.UTF-8
    fi
fi
wait_builds
for build in "${builds[@]}"; do
    ! grep -E 'Clock skew|modification time .* in the future' "$work/$build.log" ||
        fail "make sees times in the future in build $build ($work/$build.log)"
done
echo "ok: no time in the future, and each file compiled once, in the builds ${builds[*]}"
if [[ -n $git_checkout ]]; then
    # A second clone, minutes later: its files have other times, the bytes are the same.
    clone "$work/again"
    (cd "$work/again" && cmake --preset release -DDOWNUNDER_TESTS=OFF && cmake --build --preset release \
        --target package_source) >"$work/again.log" 2>&1 || fail "package_source failed in a second clone ($work/again.log)"
    cmp "$source_tarball" "$work/again/$source_tarball_in" ||
        fail "two clones of $commit give two source tarballs"
    echo "ok: the source tarball is commit $commit, the same from two clones made at different times"
fi
cmp "$source_tarball" "${source_of[one]}/$source_tarball_in" ||
    fail "the source tarball made from the unpacked source tarball is another one"
echo "ok: the source tarball, unpacked, makes itself again"

first=${builds[0]}
for package in "${packages[@]}"; do
    reference=${source_of[$first]}/$package
    for build in "${builds[@]:1}"; do
        other=${source_of[$build]}/$package
        if ! cmp -s "$reference" "$other"; then
            diffoscope --text - "$reference" "$other" | head -n 200 || true
            fail "$(basename "$package") differs between the builds $first and $build (above)"
        fi
    done
    echo "ok: $(sha256sum "$reference" | cut -c1-64)  $(basename "$package"): ${builds[*]}"
    # In name order, whatever order the disk gave: a .deb's files, a tarball's, a zip's.
    case $package in
    *.deb) entries=$(dpkg-deb --fsys-tarfile "$reference" | tar -t) ;;
    *.tar.gz) entries=$(tar -tzf "$reference") ;;
    *) entries=$(cmake -E tar tf "$reference") ;;
    esac
    [[ $entries == "$(LC_ALL=C sort <<<"$entries")" ]] ||
        fail "$(basename "$package") is not in the order of its names:"$'\n'"$entries"
done
echo "ok: the packages from $([[ -n $other_disk ]] && echo tmpfs and ext4 || echo one disk), from a folder named ダウン ロード and from an ASCII one, are the same"

# The web zip's notices and the page's stylesheet name what the page holds of
# others: xterm.js and its fit add-on, the emscripten runtime and its C
# library, based on musl, each with its license.
mkdir -p "$work/web-zip"
(cd "$work/web-zip" && cmake -E tar xf "${source_of[$first]}/build/web/downunder-${version}-web.zip")
web_notices=$work/web-zip/downunder-${version}-web/THIRD-PARTY-NOTICES.txt
page=$work/web-zip/downunder-${version}-web/downunder.html
for needed in 'xterm.js:' "xterm.js's fit add-on:" 'parts of emscripten' 'The emscripten runtime:' \
    'Permission is hereby granted' "emscripten's C library, based on musl" 'musl as a whole is licensed'; do
    grep -qF "$needed" "$web_notices" || fail "the web zip's THIRD-PARTY-NOTICES.txt lacks: $needed"
    grep -qF "$needed" "$page" || fail "the page's notices lack: $needed"
done
echo "ok: the web zip and the page name xterm.js, its fit add-on, the emscripten runtime and musl with their licenses"

# The release with its checksums, which sha256sum verifies, as a user would.
release_dir=${source_of[$first]}/build/release
quietly "$work/checksums.log" "the checksums target failed" cmake --build "$release_dir" --target checksums
listed=$(cut -c67- "$release_dir/dist/SHA256SUMS")
expected=$(printf '%s\n' "${packages[@]##*/}" "$name.tar.gz" | LC_ALL=C sort)
[[ $listed == "$expected" ]] || fail "SHA256SUMS lists:"$'\n'"$listed"
[[ $(cd "$release_dir/dist" && printf '%s\n' * | LC_ALL=C sort) == "$(printf '%s\nSHA256SUMS\n' "$expected" | LC_ALL=C sort)" ]] ||
    fail "dist/ holds more or less than SHA256SUMS lists: $(ls "$release_dir/dist")"
(cd "$release_dir/dist" && sha256sum --strict -c SHA256SUMS) >"$work/sha256sum.log" 2>&1 ||
    fail "sha256sum -c fails:"$'\n'"$(cat "$work/sha256sum.log")"
echo "ok: SHA256SUMS lists the $(wc -l <<<"$listed") files of the release, and sha256sum -c verifies them"

# Every file in the .deb carries the CHANGELOG's date, as dpkg reads it.
changelog_epoch=$(dpkg-parsechangelog -l "$source_dir/CHANGELOG" -S Timestamp)
deb=${source_of[$first]}/${packages[0]}
times=$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv --full-time | awk '{ print $4, $5 }' | sort -u)
[[ $times == "$(date -u -d "@$changelog_epoch" '+%Y-%m-%d %H:%M:%S')" ]] ||
    fail "the .deb of build $first carries other times than the CHANGELOG's:"$'\n'"$times"

# The time cpack takes (cmake/source_date_epoch.cmake): SOURCE_DATE_EPOCH if
# set, else the CHANGELOG's, in a git checkout too.
epoch_of() { # source-folder [SOURCE_DATE_EPOCH]
    env -u SOURCE_DATE_EPOCH ${2:+SOURCE_DATE_EPOCH=$2} \
        cmake -DSOURCE_DIR="$1" -P "$source_dir/cmake/source_date_epoch.cmake"
}
for folder in "${source_of[@]}"; do
    [[ $(epoch_of "$folder") == "$changelog_epoch" ]] ||
        fail "in $folder, the time is not the CHANGELOG's ($changelog_epoch) but $(epoch_of "$folder")"
    [[ $(epoch_of "$folder" 1234567890) == 1234567890 ]] || fail "SOURCE_DATE_EPOCH does not decide the time"
done
echo "ok: times from SOURCE_DATE_EPOCH, else the CHANGELOG ($changelog_epoch), in ${!source_of[*]}"
