#!/usr/bin/env bash
# Where the C library has no static archive (Fedora, openSUSE or Arch without
# their static glibc packages), the plain build and the README's run command
# still work. The compiler here is g++ behind a wrapper that fails every
# static link as such a system's linker does. The plain build and the run
# command's preset (default) ask nothing static and say nothing of it; the
# release preset, which asks for the static program, says once that it cannot
# have it, and builds the rest; every program answers as the transcripts say.
#
#   no_static_test.sh SOURCE_DIR WORK_DIR TRANSCRIPT_TESTS
set -euo pipefail
source_dir=$1 work=$2 transcript_tests=$3

source "$(dirname "$0")/../lib.sh"
require g++ g++

rm -rf "$work"
mkdir -p "$work"
compiler="$work/g++-shared-libraries-only"
cat >"$compiler" <<'EOF'
#!/bin/sh
for argument; do
    case $argument in
    -static | -static-pie)
        echo "/usr/bin/ld: cannot find -lc: No such file or directory" >&2
        echo "collect2: error: ld returned 1 exit status" >&2
        exit 1
        ;;
    esac
done
exec g++ "$@"
EOF
chmod +x "$compiler"

said_once='DOWNUNDER_STATIC: this toolchain cannot link a static program'
# configure NAME [cmake options]: its output in $configured
configure() {
    local name=$1
    shift
    configured=$(cmake -S "$source_dir" -B "$work/$name" -DCMAKE_CXX_COMPILER="$compiler" \
        -DDOWNUNDER_TESTS=OFF "$@" 2>&1) || {
        echo "$configured"
        fail "$name: the configure step failed"
    }
}
# expect_built NAME TARGET: built (the compiler fails any static link), no static program made
expect_built() {
    quietly "$work/$1.build.log" "$1: the build of $2 failed" cmake --build "$work/$1" --target "$2" -j 2
    [[ ! -e $work/$1/static ]] || fail "$1: a static program was made: $(ls "$work/$1/static")"
}

# The plain build: cmake -S . -B build && cmake --build build.
configure plain
! grep -q "$said_once" <<<"$configured" || fail "the plain build speaks of static linking:"$'\n'"$configured"
! grep -q '^DOWNUNDER_HAVE_STATIC' "$work/plain/CMakeCache.txt" || fail "the plain build tries a static link"
expect_built plain all
expect_transcripts "$transcript_tests" "$work/plain/downunder" "the plain build's downunder"

# The README's run command: the default preset, the program alone.
configure default --preset default
! grep -q "$said_once" <<<"$configured" || fail "the run command speaks of static linking:"$'\n'"$configured"
expect_built default all
expect_transcripts "$transcript_tests" "$work/default/downunder" "the run command's downunder"

# The release preset, whose packages want the static program; without it,
# one warning, then the rest.
configure release --preset release
[[ $(grep -c "$said_once" <<<"$configured") == 1 ]] ||
    fail "the release preset does not say once that it cannot link statically:"$'\n'"$configured"
expect_built release downunder
expect_transcripts "$transcript_tests" "$work/release/downunder" "the release preset's downunder"
configure release --preset release
! grep -q "$said_once" <<<"$configured" || fail "configured again, the release preset says it again"
expect_built release all
echo "ok: with no static C library, the plain build, the run command and the release preset build and run, the release preset saying so once"
