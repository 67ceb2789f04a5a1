#!/usr/bin/env bash
# Every time a package and the source tarball carry is the CHANGELOG's newest
# entry (cmake/source_date_epoch.cmake), so an entry is dated when it is
# written: never later than the commit that holds it (without git, or with
# the CHANGELOG changed since the commit, never later than now), and no entry
# later than the one above it. A later time would be in the future wherever
# the tarball is unpacked, and make would build everything again there.
# No line of an entry is wider than 80 characters, which lintian refuses
# in the packages (debian-changelog-line-too-long; lintian looks only at
# the newest entry, and lets a line of one long word by: this is stricter).
#
#   changelog_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1

source "$(dirname "$0")/../lib.sh"
require date coreutils

changelog=$source_dir/CHANGELOG
newest=$(env -u SOURCE_DATE_EPOCH cmake -DSOURCE_DIR="$source_dir" -P "$source_dir/cmake/source_date_epoch.cmake")
limit=$(date +%s) against=now
if [[ -e $source_dir/.git ]] && command -v git >/dev/null &&
    git -C "$source_dir" diff --quiet HEAD -- CHANGELOG 2>/dev/null; then
    limit=$(git -C "$source_dir" log -1 --format=%ct HEAD) against="the commit $(git -C "$source_dir" rev-parse --short HEAD)"
fi
((newest <= limit)) ||
    fail "the CHANGELOG's newest entry is dated $(date -u -d "@$newest" -R), later than $against ($(date -u -d "@$limit" -R)): date an entry when it is written"

# Newest first, each no later than the one above it; every trailer a date.
previous= previous_line=
while IFS= read -r line; do
    date=${line##*>  }
    epoch=$(date -u -d "$date" +%s 2>/dev/null) || fail "not a date: $line"
    [[ -z $previous ]] || ((epoch <= previous)) ||
        fail "an older entry is dated later than the newer one above it:"$'\n'"$line"$'\n'"$previous_line"
    previous=$epoch previous_line=$line
done < <(grep '^ -- .*>  ' "$changelog")
[[ -n $previous ]] || fail "the CHANGELOG has no entry"

# Counted in characters, as lintian counts them (UTF-8's continuation bytes
# left out, so no locale is needed); the trailers are not text.
wide=$(LC_ALL=C awk '!/^ -- / { line = $0; gsub(/[\200-\277]/, "", line); if (length(line) > 80) print NR ": " $0 }' "$changelog")
if [[ -n $wide ]]; then
    fail "lines of the CHANGELOG wider than 80 characters (lintian refuses them in the packages):"$'\n'"$wide"
fi
echo "ok: the CHANGELOG's entries, newest first, none later than $against, none wider than 80 characters"
