#!/usr/bin/env bash
# Cross-builds deal.exe with MinGW-w64 and runs it under Wine: the transcript
# tests (files and pipes get the same bytes as from the Linux build, with every
# line feed written as CR LF), then the dialogue in Wine's console on a UTF-8
# terminal.
set -euo pipefail
source_dir=$1 build_dir=$2 transcript_tests=$3
shift 3 # the rest: options for the cross-build's configure step

cmake -S "$source_dir" -B "$build_dir" -DDEAL_TESTS=OFF "$@" \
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
# Wine complains into the console when this is unset, as in containers.
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
# One server for the whole run: a server that quits between two quick starts of
# wine can make one of them fail.
mkdir -p "$WINEPREFIX"
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
# Set the prefix up once, before the cases.
if ! wine wineboot --init >"$build_dir/wineboot.log" 2>&1; then
    cat "$build_dir/wineboot.log"
    echo "FAIL: Wine could not set up its prefix (a fault of Wine, not of deal.exe)" >&2
    exit 1
fi
# Wine's errors stay on, and its log of loaded modules tells the transcript
# tests whether a failed run ever reached deal.exe. A UTF-8 locale, as on any
# desktop, must not change what files and pipes get.
DEAL_COMMAND="wine '$exe'" DEAL_CRLF=1 DEAL_WINE=1 WINEDEBUG=-all,err+all,+loaddll \
    LANG=C.UTF-8 LC_ALL=C.UTF-8 "$transcript_tests" --gtest_filter=-PseudoTerminal.*

bash "$source_dir/tests/terminal_test.sh" windows "$exe"
