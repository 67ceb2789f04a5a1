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
require x86_64-w64-mingw32-windres

cmake -S "$source_dir" -B "$build_dir" -DDOWNUNDER_TESTS=OFF "$@" \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64-x86_64.cmake" >/dev/null
# Everything the zip holds, with every core; the package target then only packs.
quietly "$build_dir/build.log" "the Windows build failed" cmake --build "$build_dir" -j "$(nproc 2>/dev/null || echo 2)"
exe="$build_dir/downunder.exe"

# Only the system's own DLLs: nothing has to be shipped beside downunder.exe,
# and its stack protector brings no ADVAPI32.dll (cmake/mingw_stack_protector.cpp).
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort)
if grep -vxE 'kernel32\.dll|msvcrt\.dll' <<<"$dlls"; then
    fail "downunder.exe needs the DLLs above"
fi

# downunder.exe says what it is: its version resource, as windres reads it
# back, names it, its version and the holder of its copyright as LICENSE
# does; its manifest runs it as the user who starts it, on Windows 10 and 11,
# and sets no code page, which would change what its bytes mean.
resources=$(x86_64-w64-mingw32-windres -i "$exe" -O rc) || fail "windres cannot read downunder.exe's resources"
holder=$(sed -n 's/^Copyright (c) [0-9, -]* //p' "$source_dir/LICENSE")
IFS=. read -r major minor patch <<<"$version"
for value in "\"CompanyName\", \"$holder\"" "\"FileDescription\", \"Deals a deck again and again by the down-under rule\"" \
    "\"FileVersion\", \"$version\"" "\"ProductVersion\", \"$version\"" "\"ProductName\", \"downunder\"" \
    "\"InternalName\", \"downunder\"" "\"OriginalFilename\", \"downunder.exe\"" \
    "\"LegalCopyright\", \"$(grep -m1 '^Copyright (c) ' "$source_dir/LICENSE")\""; do
    grep -qxF "      VALUE $value" <<<"$resources" || fail "downunder.exe's version resource has no $value:"$'\n'"$resources"
done
for number in " FILEVERSION $major, $minor, $patch, 0" " PRODUCTVERSION $major, $minor, $patch, 0"; do
    grep -qxF "$number" <<<"$resources" || fail "downunder.exe's version resource has no$number"
done
manifest=$(sed -n '/^1 24 \/\* RT_MANIFEST \*\//,/^END/p' <<<"$resources")
[[ -n $manifest ]] || fail "downunder.exe has no application manifest:"$'\n'"$resources"
for needed in 'level=""asInvoker""' 'supportedOS Id=""{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}""'; do
    grep -qF "$needed" <<<"$manifest" || fail "downunder.exe's manifest has no $needed:"$'\n'"$manifest"
done
! grep -qiE 'activeCodePage|codepage' <<<"$manifest" || fail "downunder.exe's manifest sets a code page:"$'\n'"$manifest"
echo "ok: downunder.exe's version resource names downunder $version and its holder; its manifest: asInvoker, Windows 10 and 11, no code page"

# The zip's notices name every library downunder.exe holds a part of, as the
# link map lists them.
notices="$build_dir/THIRD-PARTY-NOTICES.txt"
linked=$(sed -n '/^Archive member included/,/^Discarded input sections/p' "$build_dir/downunder.map" |
    grep -oE '^[^ ]+\.a\(' | sed 's|.*/||; s/($//' | sort -u | grep -vxE 'libdownunder_core\.a|objects\.a')
for library in $linked crt2.o crtbegin.o crtend.o; do
    grep -qF "$library" "$notices" || fail "downunder.exe holds parts of $library, which THIRD-PARTY-NOTICES.txt does not name"
done
for text in 'GNU GENERAL PUBLIC LICENSE' 'GCC RUNTIME LIBRARY EXCEPTION' 'License: ZPL-2.1' 'License: Lucent'; do
    grep -qF "$text" "$notices" || fail "THIRD-PARTY-NOTICES.txt does not hold the text of $text"
done
echo "ok: THIRD-PARTY-NOTICES.txt names what downunder.exe holds ($(echo $linked)), with the license texts"

# The zip, unpacked, holds the license as a Windows user opens it, and a
# downunder.exe that answers as the transcripts say, with CR LF (below, under Wine).
quietly "$build_dir/package.log" "the zip could not be made" cmake --build "$build_dir" --target package
top="downunder-$version-win64"
zip="$build_dir/$top.zip"
mapfile -t readmes < <(readme_files "$top")
expect_zip_holds "$zip" "$top/LICENSE.txt" "${readmes[@]}" "$top/THIRD-PARTY-NOTICES.txt" "$top/downunder.exe"
unpacked="$build_dir/unpacked"
rm -rf "$unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip")
cmp -s "$unpacked/$top/LICENSE.txt" "$source_dir/LICENSE" || fail "the zip's LICENSE.txt is not the license"
expect_readme_links_resolve "$unpacked/$top"
cmp -s "$unpacked/$top/THIRD-PARTY-NOTICES.txt" "$notices" || fail "the zip's THIRD-PARTY-NOTICES.txt is not the build's"

# The prefix is made for this run and goes with it: it is most of what the
# test run would leave in the build folder. Neither Mono nor Gecko: nothing
# here is .NET or HTML.
export WINEPREFIX="$build_dir/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
# Wine complains into the console when this is unset, as in containers.
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
# One server for the whole run: a server that quits between two quick starts of
# wine can make one of them fail.
mkdir -p "$WINEPREFIX"
wineserver -p
trap 'wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; rm -rf "$WINEPREFIX" "$build_dir/unpacked"' EXIT
# Set the prefix up once, before the cases.
quietly "$build_dir/wineboot.log" "Wine could not set up its prefix (a fault of Wine, not of downunder.exe)" \
    wine wineboot --init
# Wine's errors stay on, and its log of loaded modules tells the transcript
# tests whether a failed run ever reached downunder.exe. A UTF-8 locale, as on any
# desktop, must not change what files and pipes get.
under_wine=(DOWNUNDER_CRLF=1 DOWNUNDER_WINE=1 WINEDEBUG=-all,err+all,+loaddll)
# Each start of downunder.exe under Wine waits on one core, so the transcript
# tests run in shards side by side in the one prefix (every test runs, in one
# shard or another), beside the real console's test.
start_shards 4 "$build_dir/transcripts" \
    env "${under_wine[@]}" DOWNUNDER_COMMAND="wine '$exe'" LANG=C.UTF-8 LC_ALL=C.UTF-8 \
    "$transcript_tests" --gtest_filter=-PseudoTerminal.*

# And the zip's downunder.exe, beside them.
expect_transcripts "$transcript_tests" "wine '$unpacked/$top/downunder.exe'" "the downunder.exe from the zip" \
    "${under_wine[@]}" >"$build_dir/zip-transcripts.log" 2>&1 &
zip_pid=$!

bash "$source_dir/tests/transcripts/terminal_test.sh" windows "$exe"

wait_for_shards "downunder.exe under Wine" "$build_dir/transcripts"
wait "$zip_pid" || { cat "$build_dir/zip-transcripts.log"; exit 1; }
cat "$build_dir/zip-transcripts.log"
echo "ok: $(basename "$zip") ($(stat -c %s "$zip") bytes) holds downunder.exe, the license and the READMEs; it answers the dialogue"

# Pipes are text streams on Windows: a Ctrl+Z byte ends the input there, where
# the Linux build refuses the line and deals the pass.
expected=$(printf '' | "$reference" | sed 's/$/\r/' | od -An -tx1)
got=$(printf '\x1a\r\n3 1\r\n' | wine "$exe" | od -An -tx1; exit "${PIPESTATUS[1]}") ||
    fail "downunder.exe failed on a pipe holding Ctrl+Z"
[[ $got == "$expected" ]] || fail "a Ctrl+Z byte in a pipe does not end downunder.exe's input:"$'\n'"$got"
echo "ok: a Ctrl+Z byte in a pipe ends downunder.exe's input"
