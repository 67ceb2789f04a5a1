#!/usr/bin/env bash
# Builds everything and runs every test. On a machine without the tools the
# tests need, installs them first (Debian; as root).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    cmake make g++ libgtest-dev libbenchmark-dev # build, unit tests, benchmark
    tmux luit xfonts-encodings                   # the real-terminal test
    g++-mingw-w64-x86-64-posix wine wine64       # the Windows build, run under Wine
    clang libclang-rt-14-dev                     # sanitizers and libFuzzer
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

jobs=$(nproc 2>/dev/null || echo 2)
run_suite() { # build folder, then configure options
    local dir=$1
    shift
    cmake -S . -B "$dir" "$@"
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs"
}

echo "=== the plain build"
run_suite build

echo "=== everything again under AddressSanitizer and UBSan (clang), with the fuzz target"
CXX=clang++ run_suite build-sanitize -DDEAL_SANITIZE=ON -DDEAL_FUZZ=ON

echo "=== fuzzing the dialogue for a minute"
mkdir -p build-sanitize/fuzz-corpus
log=build-sanitize/fuzz.log
if ! build-sanitize/tests/fuzz/deal_fuzz -max_total_time=60 -max_len=256 -timeout=10 \
    -artifact_prefix=build-sanitize/ build-sanitize/fuzz-corpus tests/fuzz/corpus >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "FAIL: the fuzzer found an input that breaks the dialogue (build-sanitize/crash-* or timeout-*)"
    exit 1
fi
grep '^Done' "$log"
