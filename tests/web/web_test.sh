#!/usr/bin/env bash
# Builds downunder.html with the web preset and its zip, then uses the page in
# the three browser engines as a person would (tests/web/browser_test.mjs):
# headless Chromium (on a phone, an iPad and a shrinking window too), Firefox
# ESR and WebKit's MiniBrowser under Xvfb; opened from disk, typed to, and
# asking for nothing beyond itself. A screenshot of each lands in BUILD_DIR.
#
#   web_test.sh SOURCE_DIR BUILD_DIR EXPORT_TRANSCRIPTS VERSION [CONFIGURE OPTIONS]
set -euo pipefail
source_dir=$1 build_dir=$2 export_transcripts=$3 version=$4
shift 4

source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/tools.sh"
require_file /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc fonts-noto-cjk # for the screenshot

quietly "$build_dir.log" "the web build could not be configured" \
    cmake -S "$source_dir" --preset web -B "$build_dir" "$@"
quietly "$build_dir/package.log" "the web build failed" cmake --build "$build_dir" --target package
page="$build_dir/downunder.html"
size=$(stat -c %s "$page")
((size <= 1000000)) || fail "downunder.html is $size bytes, more than 1 MB"

top="downunder-$version-web"
mapfile -t readmes < <(readme_files "$top")
expect_zip_holds "$build_dir/$top.zip" "$top/LICENSE.txt" "${readmes[@]}" "$top/THIRD-PARTY-NOTICES.txt" \
    "$top/downunder.html"

# xterm.js's and its fit add-on's MIT notices, whole, in the page and in the zip.
rm -rf "$build_dir/unpacked"
mkdir -p "$build_dir/unpacked"
(cd "$build_dir/unpacked" && cmake -E tar xf "$build_dir/$top.zip")
notices=$(cat "$build_dir/unpacked/$top/THIRD-PARTY-NOTICES.txt")
expect_readme_links_resolve "$build_dir/unpacked/$top"
rm -rf "$build_dir/unpacked"
for module in xterm addon-fit; do
    # As the build unpacked it from web/vendor; without it every notice would match.
    license="$build_dir/web/vendor/$module/package/LICENSE"
    [[ -s $license ]] || fail "no $license: the build did not unpack @xterm/$module where this test looks"
    [[ $notices == *"$(cat "$license")"* ]] || fail "the zip's THIRD-PARTY-NOTICES.txt lacks @xterm/$module's MIT notice"
    grep -qF "$(head -n1 "$license")" "$page" && grep -qF 'Permission is hereby granted' "$page" ||
        fail "downunder.html lacks @xterm/$module's MIT notice"
done
echo "ok: downunder.html and its zip carry xterm.js's and its fit add-on's MIT notices"

# The test's own npm packages (puppeteer-core, pinned), beside a copy of it.
driver="$build_dir/browser-test"
rm -rf "$driver/browser"
mkdir -p "$driver"
cp "$source_dir/tests/web/package.json" "$source_dir/tests/web/package-lock.json" \
    "$source_dir/tests/web/browser_test.mjs" "$driver/"
cp -r "$source_dir/tests/web/browser" "$driver/"
(cd "$driver" && npm ci --no-audit --no-fund --loglevel=error)
"$export_transcripts" >"$driver/transcripts.json"
node "$driver/browser_test.mjs" "$page" "$driver/transcripts.json" "$build_dir"
echo "ok: downunder.html, $size bytes; screenshots in $build_dir:" \
    downunder.png downunder-{phone,ipad,600x400,keyboard,chromium,firefox,webkit,corrupt,refused,aborted}.png \
    downunder-cards-{320,1000}.png
