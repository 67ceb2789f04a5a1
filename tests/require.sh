# Sourced by the test scripts. A test whose tool is missing reports itself
# skipped (status 77, which CTest counts as skipped) and says why. The test
# command installs every tool and sets DEAL_REQUIRE_ALL_TOOLS: there a missing
# tool is a failure.
require() { # tool [Debian package]
    command -v "$1" >/dev/null && return
    missing "$1 is not installed${2:+ (Debian: $2)}"
}
require_file() { # file Debian package
    [[ -e $1 ]] && return
    missing "$1 is not there (Debian: $2)"
}
missing() {
    local why=$1
    if [[ -n ${DEAL_REQUIRE_ALL_TOOLS:-} ]]; then
        echo "FAIL: $why"
        exit 1
    fi
    echo "SKIPPED: $why"
    exit 77
}
