#!/usr/bin/env bash
# Cross-builds deal.exe with MinGW-w64 and runs the transcript tests on it under
# Wine: the same bytes as the Linux build, with every line feed written as CR LF.
set -euo pipefail
source_dir=$1 build_dir=$2 transcript_tests=$3

cmake -S "$source_dir" -B "$build_dir" -DDEAL_TESTS=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build_dir" --target deal
exe="$build_dir/deal.exe"

# Only the system's own DLLs: nothing has to be shipped beside deal.exe.
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort)
if grep -vxE 'kernel32\.dll|msvcrt\.dll|ucrtbase\.dll|api-ms-win-.*\.dll' <<<"$dlls"; then
    echo "FAIL: deal.exe needs the DLLs above" >&2
    exit 1
fi

export WINEPREFIX="$build_dir/wine-prefix" WINEDEBUG=-all
# One server for the whole run: a server that quits between two quick starts of
# wine can make one of them fail.
mkdir -p "$WINEPREFIX"
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
wine wineboot --init >/dev/null 2>&1 # set the prefix up once, before the cases
DEAL_COMMAND="wine '$exe'" DEAL_CRLF=1 "$transcript_tests"
