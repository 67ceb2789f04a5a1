# Sourced by the test scripts. A test whose tool is missing reports itself
# skipped (status 77, which CTest counts as skipped) and says why. The test
# command installs every tool and sets DOWNUNDER_REQUIRE_ALL_TOOLS: there a missing
# tool is a failure. Also the checks the scripts share.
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
    if [[ -n ${DOWNUNDER_REQUIRE_ALL_TOOLS:-} ]]; then
        echo "FAIL: $why"
        exit 1
    fi
    echo "SKIPPED: $why"
    exit 77
}

fail() {
    echo "FAIL: $*"
    exit 1
}

# The zip holds exactly these files, in any order.
expect_zip_holds() { # zip file...
    local zip=$1 listing expected
    shift
    listing=$(cmake -E tar tf "$zip" | sort)
    expected=$(printf '%s\n' "$@" | sort)
    [[ $listing == "$expected" ]] || fail "$zip holds:"$'\n'"$listing"
}
