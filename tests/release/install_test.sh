#!/usr/bin/env bash
# What `cmake --install` gives a distribution's packager, staged as they stage
# it (DESTDIR, prefix /usr): the program, the man pages uncompressed, for
# their packaging compresses them, and the AppStream metainfo, which
# appstreamcli finds valid; nothing of what only our own packages carry.
#
#   install_test.sh BUILD_DIR
set -euo pipefail
build_dir=$1

source "$(dirname "$0")/../lib.sh"
require appstreamcli appstream

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
quietly "$staging.log" "cmake --install failed" \
    env DESTDIR="$staging" cmake --install "$build_dir" --prefix /usr
rm -f "$staging.log"

files=$(cd "$staging" && find . ! -type d | sort)
expected='./usr/bin/downunder
./usr/share/man/ja/man1/downunder.1
./usr/share/man/man1/downunder.1
./usr/share/metainfo/io.github.downunder.metainfo.xml'
[[ $files == "$expected" ]] || fail "cmake --install stages:"$'\n'"$files"

[[ -x $staging/usr/bin/downunder ]] || fail "the installed downunder is not executable"
for page in man1/downunder.1 ja/man1/downunder.1; do
    grep -q '^\.TH DOWNUNDER 1 ' "$staging/usr/share/man/$page" || fail "$page is no man page as it is"
done

metainfo="$staging/usr/share/metainfo/io.github.downunder.metainfo.xml"
log=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) ||
    fail "appstreamcli finds the metainfo invalid:"$'\n'"$log"
# What a software centre shows, and what finds the command.
for needed in '<component type="console-application">' '<id>io.github.downunder</id>' \
    '<binary>downunder</binary>' '<project_license>MIT</project_license>' \
    '<content_rating type="oars-1.1"/>' '<summary xml:lang="ja">' '<p xml:lang="ja">'; do
    grep -qF "$needed" "$metainfo" || fail "the metainfo has no $needed"
done
echo "ok: cmake --install stages the program, the two man pages uncompressed and the metainfo, which appstreamcli validates"
