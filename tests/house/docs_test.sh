#!/usr/bin/env bash
# The two READMEs in step: the Japanese one holds the English one's two
# commands exactly, so that they cannot drift apart on what a newcomer runs,
# and each links to the other in its first lines.
#
#   docs_test.sh SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
cd "$1"

# The indented line after each of the English README's two command headings.
commands=$(awk '/^(Build and start the program|Build and run every test):$/ { want = 1; next }
                want && /^    [^ ]/ { print; want = 0 }' README.md)
(($(wc -l <<<"$commands") == 2)) || fail "README.md does not show its two commands:"$'\n'"$commands"
while IFS= read -r command; do
    grep -qxF -- "$command" README.ja.md || fail "README.ja.md lacks the command:"$'\n'"$command"
done <<<"$commands"

head -n 5 README.md | grep -qF '(README.ja.md)' || fail "README.md does not link to README.ja.md at its top"
head -n 5 README.ja.md | grep -qF '(README.md)' || fail "README.ja.md does not link to README.md at its top"
echo "ok: the READMEs link to each other and show the same two commands:"$'\n'"$commands"
