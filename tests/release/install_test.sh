#!/usr/bin/env bash
# What `cmake --install` gives a distribution's packager, staged as they stage
# it (DESTDIR, prefix /usr): the program, the man pages uncompressed, for
# their packaging compresses them, and the AppStream metainfo, which
# appstreamcli finds valid; nothing of what only our own packages carry.
# The metainfo is valid with DOWNUNDER_HOMEPAGE unset (no homepage, its id in
# .invalid) and set (the homepage, the id and the developer's from it), and
# names no home that was not set.
#
#   install_test.sh BUILD_DIR [SOURCE_DIR]
set -euo pipefail
build_dir=$1
source_dir=${2:-$(cd "$(dirname "$0")/../.." && pwd)}

source "$(dirname "$0")/../lib.sh"
require appstreamcli appstream

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
quietly "$staging.log" "cmake --install failed" \
    env DESTDIR="$staging" cmake --install "$build_dir" --prefix /usr
rm -f "$staging.log"

homepage=$(sed -n 's/^DOWNUNDER_HOMEPAGE:STRING=//p' "$build_dir/CMakeCache.txt")
[[ -z $homepage ]] || fail "this build sets DOWNUNDER_HOMEPAGE=$homepage; the test wants it unset"
id=invalid.unset.downunder
files=$(cd "$staging" && find . ! -type d | sort)
expected="./usr/bin/downunder
./usr/share/man/ja/man1/downunder.1
./usr/share/man/man1/downunder.1
./usr/share/metainfo/$id.metainfo.xml"
[[ $files == "$expected" ]] || fail "cmake --install stages:"$'\n'"$files"

[[ -x $staging/usr/bin/downunder ]] || fail "the installed downunder is not executable"
for page in man1/downunder.1 ja/man1/downunder.1; do
    grep -q '^\.TH DOWNUNDER 1 ' "$staging/usr/share/man/$page" || fail "$page is no man page as it is"
done

# validate METAINFO: appstreamcli finds it valid, and under --pedantic says
# nothing but infos (the docs name them: doc/packaging.md).
validate() {
    local log
    log=$(appstreamcli validate --no-net "$1" 2>&1) || fail "appstreamcli finds $1 invalid:"$'\n'"$log"
    log=$(appstreamcli validate --no-net --pedantic "$1" 2>&1) ||
        fail "appstreamcli --pedantic finds $1 invalid:"$'\n'"$log"
    ! grep -E '^[EW]: ' <<<"$log" || fail "appstreamcli --pedantic warns about $1"
}
# expect_metainfo FILE LINE...: what a software centre shows, and what finds the command.
expect_metainfo() {
    local metainfo=$1 needed
    shift
    for needed in '<component type="console-application">' '<binary>downunder</binary>' \
        '<project_license>MIT</project_license>' '<content_rating type="oars-1.1"/>' \
        '<summary xml:lang="ja">' '<p xml:lang="ja">' "$@"; do
        grep -qF "$needed" "$metainfo" || fail "$metainfo has no $needed"
    done
    validate "$metainfo"
}
metainfo="$staging/usr/share/metainfo/$id.metainfo.xml"
expect_metainfo "$metainfo" "<id>$id</id>"
[[ $(grep -oE 'developer id=|[a-z]+://[^<]*' "$metainfo") == https://unset.invalid/ ]] ||
    fail "with no homepage set, the metainfo names one:"$'\n'"$(cat "$metainfo")"

# Set: the id, the developer's and the homepage from it (configured only).
quietly "$staging.log" "the configure step with DOWNUNDER_HOMEPAGE set failed" \
    cmake -S "$source_dir" -B "$staging/homepage" -DDOWNUNDER_HOMEPAGE=https://github.com/alice/downunder \
    -DDOWNUNDER_CONTACT='Alice <alice@example.net>'
rm -f "$staging.log"
expect_metainfo "$staging/homepage/com.github.alice.downunder.metainfo.xml" '<id>com.github.alice.downunder</id>' \
    '<developer id="com.github.alice">' '<url type="homepage">https://github.com/alice/downunder</url>'
echo "ok: cmake --install stages the program, the two man pages uncompressed and the metainfo, which appstreamcli validates with DOWNUNDER_HOMEPAGE unset and set"
