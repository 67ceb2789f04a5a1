#!/usr/bin/env bash
# Builds everything and runs every test. On a machine without the tools the
# tests need, installs them first (Debian; as root).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    cmake make g++ libgtest-dev libbenchmark-dev # build, unit tests, benchmark
    tmux luit xfonts-encodings                   # the real-terminal test
    g++-mingw-w64-x86-64-posix wine wine64       # the Windows build, run under Wine
    clang                                        # sanitizers and libFuzzer
    valgrind                                     # the cost check (callgrind)
)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
install_missing() {
    local missing=() p
    for p in "$@"; do
        installed "$p" || missing+=("$p")
    done
    if ((${#missing[@]})); then
        echo "installing: ${missing[*]}"
        [[ -n ${updated:-} ]] || apt-get update -qq
        updated=1
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    fi
}
install_missing "${packages[@]}"
# The sanitizer and fuzzer runtimes of whichever clang that is.
install_missing "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"

jobs=$(nproc 2>/dev/null || echo 2)
run_suite() { # preset, then more test options; warnings are errors here
    local preset=$1
    shift
    cmake --preset "$preset" -DDEAL_WARNINGS_AS_ERRORS=ON
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs" "$@"
}

echo "=== the Release build, as users run it"
run_suite release

echo "=== everything again under AddressSanitizer and UBSan (clang)"
run_suite sanitize

echo "=== Release with the hardening flags that distributions add"
# The Windows build does not take these flags; it has run once above.
run_suite hardened -E windows_console

echo "=== every build type, with g++ and with clang++"
bash tests/build_types.sh

echo "=== the fuzz target: its seed corpus, then a minute of fuzzing"
run_suite fuzz
mkdir -p build/fuzz/corpus
log=build/fuzz/fuzz.log
if ! build/fuzz/tests/fuzz/deal_fuzz -max_total_time=60 -max_len=256 -timeout=10 \
    -artifact_prefix=build/fuzz/ build/fuzz/corpus tests/fuzz/corpus >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "FAIL: the fuzzer found an input that breaks the dialogue (build/fuzz/crash-* or timeout-*)"
    exit 1
fi
grep '^Done' "$log"
