#!/usr/bin/env bash
# The package's name stays free: apt's lists, of the release this machine
# runs, hold no package called downunder. As a control, the same look-up
# finds Debian's deal, the unrelated package whose name this program gave
# up, so that an empty answer means a free name, not a look-up that finds
# nothing.
#
#   name_test.sh
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
require apt-cache apt

lists=(/var/lib/apt/lists/*_Packages*)
if [[ ! -e ${lists[0]} ]]; then
    # Not a missing tool: a machine with apt but no lists (a fresh container)
    # has nothing to look in; the test command fetches them.
    echo "SKIPPED: apt has no package lists here (apt-get update fetches them)"
    exit 77
fi

# Where each version a look-up finds comes from, one line each: the
# archive's lists, never this machine's own dpkg status (a .deb installed
# from a file, such as this program's, is not in the archive).
sources() { # package
    apt-cache policy "$1" | awk '/^ +-?[0-9]+ / && $2 != "/var/lib/dpkg/status" { $1 = ""; print }'
}

found=$(sources deal)
[[ -n $found ]] || fail "apt-cache policy finds no deal either: the look-up does not work here"
taken=$(sources downunder)
[[ -z $taken ]] || fail "the name downunder is taken in this release:"$'\n'"$(apt-cache policy downunder)"
echo "ok: no downunder in apt's lists; deal, as a control, is in:"$'\n'"$found"
