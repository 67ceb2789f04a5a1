#!/usr/bin/env bash
# Builds the packages users install with the standard `package` target and
# checks them as a user's machine would see them: the .deb's fields and files,
# that apt would install it, that the program in it answers byte for byte as
# the build does; the tarball's files; the man page renders without a warning.
#
#   package_test.sh BUILD_DIR VERSION DEAL
set -euo pipefail
build_dir=$1 version=$2 deal=$3

source "$(dirname "$0")/require.sh"
require dpkg-shlibdeps dpkg-dev # the .deb's Depends, with file
require file file
require apt-get apt
require groff groff-base

fail() {
    echo "FAIL: $*"
    exit 1
}

cmake --build "$build_dir" --target package >"$build_dir/package.log" 2>&1 || {
    cat "$build_dir/package.log"
    fail "the package target failed"
}
architecture=$(dpkg --print-architecture)
deb="$build_dir/deal_${version}_${architecture}.deb"
tarball="$build_dir/deal-${version}-Linux.tar.gz"
[[ -f $deb ]] || fail "no $deb"
[[ -f $tarball ]] || fail "no $tarball"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == deal ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version)"
[[ $(field Architecture) == "$architecture" ]] || fail "Architecture: $(field Architecture)"
[[ $(field Section) == games ]] || fail "Section: $(field Section)"
[[ $(field Maintainer) == *@* ]] || fail "Maintainer: $(field Maintainer)"
[[ $(field Depends) == *libc6* ]] || fail "Depends, from the binary, lacks libc6: $(field Depends)"
description=$(field Description)
(($(wc -l <<<"$description") >= 3)) || fail "no long Description: $description"

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort)
expected_files='./usr/bin/deal
./usr/share/doc/deal/README.md
./usr/share/man/man1/deal.1.gz'
[[ $files == "$expected_files" ]] || fail "the .deb holds:"$'\n'"$files"

# What apt would do on this machine; it needs the dependencies, nothing else.
apt-get -s install "$(realpath "$deb")" >"$build_dir/apt.log" 2>&1 || {
    cat "$build_dir/apt.log"
    fail "apt-get would not install $deb"
}

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked/deb"
input=$'5 2\n\xef\xbc\x93 \x82\x50\nabc\n'
expected=$(printf '%s' "$input" | "$deal" | od -An -tx1)
got=$(printf '%s' "$input" | "$unpacked/deb/usr/bin/deal" | od -An -tx1)
[[ $got == "$expected" ]] || fail "the packaged deal answers otherwise than the build"

# groff's warnings go to standard error: there must be none.
warnings=$(gzip -dc "$unpacked/deb/usr/share/man/man1/deal.1.gz" | groff -man -Tutf8 -ww -z 2>&1)
[[ -z $warnings ]] || fail "the man page renders with warnings:"$'\n'"$warnings"
gzip -dc "$unpacked/deb/usr/share/man/man1/deal.1.gz" | grep -q "^\.TH DEAL 1 .*deal $version" ||
    fail "the man page does not name version $version"

tar -xzf "$tarball" -C "$unpacked"
[[ -x "$unpacked/deal-$version-Linux/bin/deal" ]] || fail "the tarball holds no bin/deal"

echo "ok: $(basename "$deb") ($(stat -c %s "$deb") bytes) and $(basename "$tarball") ($(stat -c %s "$tarball") bytes)"
dpkg-deb -I "$deb"
