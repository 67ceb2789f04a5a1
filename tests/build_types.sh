#!/usr/bin/env bash
# Every standard build type builds every target, with g++ and with clang++ and
# warnings as errors: what users and packagers pick must build.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
mkdir -p build/types

for compiler in g++ clang++; do
    for type in Debug Release RelWithDebInfo MinSizeRel; do
        dir=build/types/$compiler-$type
        if ! { cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE="$type" \
            -DDOWNUNDER_WARNINGS_AS_ERRORS=ON && cmake --build "$dir" -j "$jobs"; } >"$dir.log" 2>&1; then
            cat "$dir.log"
            echo "FAIL: $compiler, $type: the build above failed"
            exit 1
        fi
        echo "ok: $compiler, $type"
    done
done
