#!/usr/bin/env bash
# The page's logic that needs no browser, under node (node:test): the line
# editor, the whole-card columns, the transcript keeper, what a screen
# reader is told and the copy it reads, a run started again, and Ctrl+C's
# drop of what the page's own xterm.js holds unparsed
# (tests/web/units/*_test.mjs, against web/src and web/vendor).
#
#   units_test.sh
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
require node
if ! report=$(node --test "$(dirname "$0")"/units/*_test.mjs 2>&1); then
    # Each failing case, with what it expected and where the text parts.
    grep -v '^ *duration_ms' <<<"$report" | grep -B2 -A24 '^ *not ok' | head -n 300
    fail "the page's modules failed under node (tests/web/units)"
fi
grep -E '^# (tests|pass|skipped) ' <<<"$report" | tr '\n' ' '
echo
# A case this node cannot run says why.
grep -E '^ *ok .* # SKIP ' <<<"$report" | sed 's/^ *ok [0-9]* - /skipped: /' || true
