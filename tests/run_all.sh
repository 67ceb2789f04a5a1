#!/usr/bin/env bash
# Builds everything and runs every test. On a machine without the tools the
# tests need, installs them first (Debian; as root).
set -euo pipefail
cd "$(dirname "$0")/.."

source tests/lib.sh

# The packages the tests use, each named once, in tests/packages.txt.
mapfile -t packages < <(sed 's/#.*//' tests/packages.txt | awk 'NF { print $1 }')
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
# The name check looks the package's name up in apt's lists, which a fresh
# container lacks.
compgen -G '/var/lib/apt/lists/*_Packages*' >/dev/null || { apt-get update -qq && updated=1; }
# The Japanese locale, for the Japanese man page and the packages built under it.
locale -a | grep -qx 'ja_JP.utf8' || localedef -i ja_JP -c -f UTF-8 ja_JP.UTF-8 ||
    echo "no ja_JP.UTF-8 locale: the tests that need it will fail (Debian: locales)"
# luit, unless x11-utils brought it (Debian 12, where chromium needs x11-utils,
# which conflicts with the luit package).
command -v luit >/dev/null || install_missing luit
# node and npm, unless a node of another origin (which brings its own npm) is here.
command -v node >/dev/null || install_missing nodejs
command -v npm >/dev/null || install_missing npm
# The sanitizer and fuzzer runtimes of whichever clang that is.
install_missing "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"

# Every tool is installed now: a test that finds one missing fails here
# rather than reporting itself skipped.
export DOWNUNDER_REQUIRE_ALL_TOOLS=1
run_started=$SECONDS

jobs=$(nproc 2>/dev/null || echo 2)
# Every build a test makes for itself (the packages built again for the
# reproducible test, the web page, the Windows and ARM builds) uses every core
# too, where its script gives no -j.
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs
# (The steps are chained: these run where set -e does not reach.)
run_suite() { # preset; warnings are errors here
    local preset=$1
    cmake --preset "$preset" -DDOWNUNDER_WARNINGS_AS_ERRORS=ON &&
        cmake --build --preset "$preset" -j "$jobs" &&
        ctest --preset "$preset" -j "$jobs" || return
    # The cost, the throughput against cat and the peak memory, if this build
    # measures them.
    grep -hE '^(downunder: .* ratio |  downunder .* ratio |peak memory)' \
        "build/$preset/Testing/Temporary/LastTest.log" 2>/dev/null || true
}
# An input's timeout is the clock's, and the fuzzer runs niced beside the
# heavy tests: on a loaded machine the slowest input (some 0.3 s alone, its
# output capped) once took over 10 s. A hang never ends, so 60 s catches it
# all the same.
fuzz_a_minute() {
    run_suite fuzz || return
    mkdir -p build/fuzz/corpus
    local log=build/fuzz/fuzz.log
    quietly "$log" "the fuzzer found an input that breaks the dialogue (build/fuzz/crash-* or timeout-*)" \
        build/fuzz/tests/fuzz/downunder_fuzz -max_total_time=60 -max_len=256 -timeout=60 \
        -artifact_prefix=build/fuzz/ build/fuzz/corpus tests/fuzz/corpus
    grep '^Done' "$log"
}

# The heavy tests (the packages and the other platforms, DOWNUNDER_PACKAGE_TESTS,
# set by the release preset) run in the Release suite only. They take minutes
# and mostly wait on one thread each (a browser, qemu, Wine, a serial build), so
# the other suites, each in a build folder of its own, run beside them, niced
# so that the heavy tests keep the cores they ask for. Each says its output
# when it ends; the run fails if any of them failed, naming which.
mkdir -p build
stages=() stage_pids=()
beside() { # name what command...
    local name=$1 what=$2
    shift 2
    stages+=("$name:$what")
    (
        renice -n 10 -p "$BASHPID" >/dev/null || true
        "$@"
    ) >"build/$name.log" 2>&1 &
    stage_pids+=($!)
}
# The processor time this shell's ended children took, in whole seconds, in
# $cpu: beside the time on the clock, what a stage costs whatever else the
# machine is doing. (times in this shell: in a subshell it has no children.)
children_cpu() {
    local file line
    file=$(mktemp)
    times >"$file"
    line=$(sed -n 2p "$file")
    rm -f "$file"
    cpu=$(awk '{ for (i = 1; i <= 2; ++i) { split($i, t, /[ms]/); s += t[1] * 60 + t[2] } printf "%d", s }' <<<"$line")
}
timed() { # name command...: runs it in a subshell, then says how long it took
    local name=$1 started=$SECONDS
    shift
    (
        status=0
        "$@" || status=$?
        children_cpu
        echo "($name: $((SECONDS - started)) s, $cpu s of processor time)"
        exit "$status"
    )
}

echo "=== the Release build, as users run it; with it the heavy tests: the packages" \
    "(packages, name), arm64 and armhf under qemu-user (cross_arm64, cross_armhf)," \
    "downunder.exe under Wine (windows_console), the web page in Chromium, Firefox and" \
    "WebKit (web) and the packages built twice from a source tarball (reproducible)"
release_build() {
    cmake --preset release -DDOWNUNDER_WARNINGS_AS_ERRORS=ON && cmake --build --preset release -j "$jobs"
}
timed "the Release build" release_build

# Beside the Release suite's tests, each in its own build folder.
beside sanitize "everything again under AddressSanitizer and UBSan (clang); no heavy tests" \
    timed sanitize run_suite sanitize
beside hardened "Release with C++ library assertions as well; no heavy tests" \
    timed hardened run_suite hardened
beside build_types "every build type, with g++ and with clang++" \
    timed build_types bash tests/release/build_types.sh
beside fuzz "the fuzz target: its seed corpus, then a minute of fuzzing" \
    timed fuzz fuzz_a_minute

release_failed=
timed "the Release suite's tests" ctest --preset release -j "$jobs" || release_failed=yes
grep -hE '^(downunder: .* ratio |  downunder .* ratio |peak memory)' \
    build/release/Testing/Temporary/LastTest.log 2>/dev/null || true

failed=()
[[ -z $release_failed ]] || failed+=("release")
for i in "${!stage_pids[@]}"; do
    name=${stages[$i]%%:*}
    wait "${stage_pids[$i]}" || failed+=("$name")
    echo "=== ${stages[$i]#*:} ($name, beside the Release suite; its log: build/$name.log)"
    cat "build/$name.log"
done

# The Windows test removes its Wine prefix when it ends, the most of what it made.
children_cpu
echo "=== disk: build/ $(du -sh build | cut -f1); $((SECONDS - run_started)) s since the tools were in place," \
    "$cpu s of processor time"
((${#failed[@]} == 0)) || fail "failed: ${failed[*]}"
