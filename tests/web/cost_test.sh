#!/usr/bin/env bash
# Builds downunder.html with the web preset and measures its cost in the three
# browser engines against xterm.js alone, in the same run (tests/web/cost.mjs):
# a 1 MB pass cold and warm, Ctrl+C during a pass, a minute of a long pass
# (memory and frames), and copying and saving at the transcript's limit.
#
#   cost_test.sh SOURCE_DIR BUILD_DIR NATIVE_PROGRAM [CONFIGURE OPTIONS]
set -euo pipefail
source_dir=$1 build_dir=$2 native=$3
shift 3

source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/tools.sh"

quietly "$build_dir.log" "the web build could not be configured" \
    cmake -S "$source_dir" --preset web -B "$build_dir" "$@"
quietly "$build_dir/build.log" "the web build failed" cmake --build "$build_dir"

driver="$build_dir/cost-test"
mkdir -p "$driver/browser"
cp "$source_dir/tests/web/package.json" "$source_dir/tests/web/package-lock.json" \
    "$source_dir/tests/web/cost.mjs" "$driver/"
cp "$source_dir/tests/web/browser/webdriver.mjs" "$driver/browser/"
(cd "$driver" && npm ci --no-audit --no-fund --loglevel=error)
node "$driver/cost.mjs" "$build_dir/downunder.html" "$native" "$driver"
