#!/usr/bin/env bash
# Builds everything and runs every test. On a machine without the tools the
# tests need, installs them first (Debian; as root).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    cmake make g++ libgtest-dev libbenchmark-dev # build, unit tests, benchmark
    tmux luit xfonts-encodings                   # the real-terminal test
    g++-mingw-w64-x86-64-posix wine wine64       # the Windows build, run under Wine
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
cmake -S . -B build
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs"
