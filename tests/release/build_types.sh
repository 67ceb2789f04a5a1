#!/usr/bin/env bash
# Every standard build type builds every target, with g++ and with clang++ and
# warnings as errors: what users and packagers pick must build.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
cd "$(dirname "$0")/../.."
jobs=$(nproc 2>/dev/null || echo 2)
mkdir -p build/types

build() { # dir compiler type
    cmake -S . -B "$1" -DCMAKE_CXX_COMPILER="$2" -DCMAKE_BUILD_TYPE="$3" -DDOWNUNDER_TESTS=ON \
        -DDOWNUNDER_WARNINGS_AS_ERRORS=ON && cmake --build "$1" -j "$jobs"
}

for compiler in g++ clang++; do
    for type in Debug Release RelWithDebInfo MinSizeRel; do
        dir=build/types/$compiler-$type
        quietly "$dir.log" "$compiler, $type: the build failed" build "$dir" "$compiler" "$type"
        echo "ok: $compiler, $type"
    done
done
