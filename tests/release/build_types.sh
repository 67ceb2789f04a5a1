#!/usr/bin/env bash
# Every standard build type builds every target, with g++ and with clang++ and
# warnings as errors: what users and packagers pick must build.
#
# The eight builds share the cores: configured side by side (each configure
# step waits on one compiler check after another), then built by one make
# whose jobs they share, so that one build's link waits for no other build.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
cd "$(dirname "$0")/../.."
require make make
jobs=$(nproc 2>/dev/null || echo 2)
mkdir -p build/types

builds=()
for compiler in g++ clang++; do
    for type in Debug Release RelWithDebInfo MinSizeRel; do
        builds+=("$compiler-$type")
    done
done

configure() { # name
    local compiler=${1%%-*} type=${1#*-}
    cmake -S . -B "build/types/$1" -G "Unix Makefiles" -DCMAKE_CXX_COMPILER="$compiler" \
        -DCMAKE_BUILD_TYPE="$type" -DDOWNUNDER_TESTS=ON -DDOWNUNDER_WARNINGS_AS_ERRORS=ON
}
pids=()
for name in "${builds[@]}"; do
    quietly "build/types/$name.configure.log" "${name/-/, }: the configure step failed" configure "$name" &
    pids+=($!)
done
failed=
for pid in "${pids[@]}"; do
    wait "$pid" || failed=yes
done
[[ -z $failed ]] || fail "a configure step failed (above)"

# One make over the eight builds' own makefiles: its jobserver hands each
# compile a core wherever it comes from. -k: every build that fails is named.
makefile=build/types/Makefile
{
    echo "all: ${builds[*]}"
    echo ".PHONY: all ${builds[*]}"
    for name in "${builds[@]}"; do
        printf '%s:\n\t+@$(MAKE) -C %s >%s 2>&1 || { tail -n 200 %s; echo "FAIL: %s: the build failed (the log: %s)"; exit 1; }\n\t@echo "ok: %s"\n' \
            "$name" "build/types/$name" "build/types/$name.log" "build/types/$name.log" "${name/-/, }" \
            "build/types/$name.log" "${name/-/, }"
    done
} >"$makefile"
make -k -j "$jobs" --no-print-directory -f "$makefile" || fail "a build type failed to build (above)"
