#!/usr/bin/env bash
# Cross-builds downunder.exe with MinGW-w64 and runs it under Wine, all in one Wine
# prefix: the transcript tests (files and pipes get the same bytes as from the
# Linux build, with every line feed written as CR LF), the dialogue in Wine's
# console on a UTF-8 terminal, and the zip that users download.
#
#   windows_console_test.sh SOURCE_DIR BUILD_DIR TRANSCRIPT_TESTS VERSION REFERENCE [CONFIGURE OPTIONS]
set -euo pipefail
source_dir=$1 build_dir=$2 transcript_tests=$3 version=$4 reference=$5
shift 5 # the rest: options for the cross-build's configure step

source "$(dirname "$0")/../lib.sh"
require x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix
require wine "wine wine64"
require tmux tmux

cmake -S "$source_dir" -B "$build_dir" -DDOWNUNDER_TESTS=OFF "$@" \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build_dir" --target downunder
exe="$build_dir/downunder.exe"

# Only the system's own DLLs: nothing has to be shipped beside downunder.exe,
# and its stack protector brings no ADVAPI32.dll (cmake/mingw_stack_protector.cpp).
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort)
if grep -vxE 'kernel32\.dll|msvcrt\.dll' <<<"$dlls"; then
    fail "downunder.exe needs the DLLs above"
fi

export WINEPREFIX="$build_dir/wine-prefix" WINEDEBUG=-all
# Wine complains into the console when this is unset, as in containers.
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
# One server for the whole run: a server that quits between two quick starts of
# wine can make one of them fail.
mkdir -p "$WINEPREFIX"
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
# Set the prefix up once, before the cases.
quietly "$build_dir/wineboot.log" "Wine could not set up its prefix (a fault of Wine, not of downunder.exe)" \
    wine wineboot --init
# Wine's errors stay on, and its log of loaded modules tells the transcript
# tests whether a failed run ever reached downunder.exe. A UTF-8 locale, as on any
# desktop, must not change what files and pipes get.
under_wine=(DOWNUNDER_CRLF=1 DOWNUNDER_WINE=1 WINEDEBUG=-all,err+all,+loaddll)
env "${under_wine[@]}" DOWNUNDER_COMMAND="wine '$exe'" LANG=C.UTF-8 LC_ALL=C.UTF-8 "$transcript_tests" \
    --gtest_filter=-PseudoTerminal.*

bash "$source_dir/tests/transcripts/terminal_test.sh" windows "$exe"

# Pipes are text streams on Windows: a Ctrl+Z byte ends the input there, where
# the Linux build refuses the line and deals the pass.
expected=$(printf '' | "$reference" | sed 's/$/\r/' | od -An -tx1)
got=$(printf '\x1a\r\n3 1\r\n' | wine "$exe" | od -An -tx1; exit "${PIPESTATUS[1]}") ||
    fail "downunder.exe failed on a pipe holding Ctrl+Z"
[[ $got == "$expected" ]] || fail "a Ctrl+Z byte in a pipe does not end downunder.exe's input:"$'\n'"$got"
echo "ok: a Ctrl+Z byte in a pipe ends downunder.exe's input"

# The zip, unpacked, holds a downunder.exe that answers as the transcripts say,
# with CR LF, and the license as a Windows user opens it.
quietly "$build_dir/package.log" "the zip could not be made" cmake --build "$build_dir" --target package
top="downunder-$version-win64"
zip="$build_dir/$top.zip"
expect_zip_holds "$zip" "$top/LICENSE.txt" "$top/README.ja.md" "$top/README.md" "$top/downunder.exe"
unpacked="$build_dir/unpacked"
rm -rf "$unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip")
cmp -s "$unpacked/$top/LICENSE.txt" "$source_dir/LICENSE" || fail "the zip's LICENSE.txt is not the license"
expect_transcripts "$transcript_tests" "wine '$unpacked/$top/downunder.exe'" "the downunder.exe from the zip" \
    "${under_wine[@]}"
echo "ok: $(basename "$zip") ($(stat -c %s "$zip") bytes) holds downunder.exe, the license and the READMEs; it answers the dialogue"
