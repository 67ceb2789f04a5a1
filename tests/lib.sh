# Sourced by every test script: the skip protocol, failing with a reason,
# running a step quietly, and the checks the scripts share.
#
# A test whose tool is missing reports itself skipped (status 77, which CTest
# counts as skipped) and says why. The test command installs every tool and
# sets DOWNUNDER_REQUIRE_ALL_TOOLS: there a missing tool is a failure.
tests_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

require() { # command [Debian package]; the package from tests/packages.txt if not given
    command -v "$1" >/dev/null && return
    local package=${2:-$(package_of "$1")}
    missing "$1 is not installed${package:+ (Debian: $package)}"
}
require_file() { # file Debian package
    [[ -e $1 ]] && return
    missing "$1 is not there (Debian: $2)"
}
package_of() { # command: the package tests/packages.txt says brings it
    sed 's/#.*//' "$tests_dir/packages.txt" | awk -v tool="$1" '{ for (i = 2; i <= NF; ++i) if ($i == tool) print $1 }'
}
missing() { # why
    if [[ -n ${DOWNUNDER_REQUIRE_ALL_TOOLS:-} ]]; then
        fail "$1"
    fi
    echo "SKIPPED: $1"
    exit 77
}

fail() { # reason...
    echo "FAIL: $*"
    exit 1
}

# Runs a step with its output in LOG; if it fails, shows the log's end (where
# a failure is said) and fails with REASON. A step that works says nothing.
quietly() { # log reason command...
    local log=$1 reason=$2
    shift 2
    "$@" >"$log" 2>&1 || {
        tail -n 200 "$log"
        fail "$reason (the log: $log)"
    }
}

# The bytes of a card's cell: kCardWidth, said once, in console/rows.h.
card_width() {
    local width
    width=$(sed -n 's/^inline constexpr std::size_t kCardWidth = \([0-9]*\);$/\1/p' \
        "$(dirname "${BASH_SOURCE[0]}")/../console/rows.h")
    [[ -n $width ]] || fail "no kCardWidth in console/rows.h"
    echo "$width"
}

# A deck as the program prints it: each card right-aligned in its cell.
row() { # card...
    local width
    width=$(card_width)
    printf "%${width}d" "$@"
}

# The program, a command line such as one that runs it under an emulator,
# answers every transcript byte for byte (tests/transcripts.h), with each line
# feed as CR LF where the ENVIRONMENT sets DOWNUNDER_CRLF.
expect_transcripts() { # transcript_tests command what [environment...]
    local tests=$1 command=$2 what=$3
    shift 3
    local log
    log=$(mktemp)
    quietly "$log" "$what does not answer as the transcripts say" \
        env "$@" DOWNUNDER_COMMAND="$command" LANG=C.UTF-8 LC_ALL=C.UTF-8 "$tests" \
        --gtest_filter='Transcript.EveryCase*:Transcript.FullWidth*'
    rm -f "$log"
    echo "ok: $what answers as the transcripts say"
}

# Runs a gtest program in shards side by side, each into LOG_PREFIX.N.log;
# the shards' pids go into shard_pids for wait_for_shards.
start_shards() { # shards log_prefix command...
    local shards=$1 logs=$2 shard
    shift 2
    shard_pids=()
    for ((shard = 0; shard < shards; ++shard)); do
        GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard "$@" >"$logs.$shard.log" 2>&1 &
        shard_pids+=($!)
    done
}

# Waits for every shard start_shards began; prints the tests each passed, or
# the end of a failed shard's log, and fails naming the failed shards.
wait_for_shards() { # what log_prefix
    local what=$1 logs=$2 shard failed=
    for ((shard = 0; shard < ${#shard_pids[@]}; ++shard)); do
        if wait "${shard_pids[$shard]}"; then
            grep -E '^\[ +(OK|SKIPPED) +\] .* \([0-9]+ ms\)$' "$logs.$shard.log" || true
        else
            tail -n 200 "$logs.$shard.log"
            failed+=" $shard"
        fi
    done
    [[ -z $failed ]] || fail "$what does not answer as the transcript tests say" \
        "(shards$failed of ${#shard_pids[@]}; the logs: $logs.*.log)"
    echo "ok: $what passes the transcript tests"
}

# The zip holds exactly these files, in any order (its folders aside).
expect_zip_holds() { # zip file...
    local zip=$1 listing expected
    shift
    listing=$(cmake -E tar tf "$zip" | grep -v '/$' | sort) # files, not folders
    expected=$(printf '%s\n' "$@" | sort)
    [[ $listing == "$expected" ]] || fail "$zip holds:"$'\n'"$listing"
}

# The READMEs and the pages in doc/ that they link to, as a package holds them
# in DIR: one path a line.
readme_files() { # dir
    local page
    printf '%s\n' "$1/README.md" "$1/README.ja.md"
    for page in "$tests_dir"/../doc/*.md; do
        echo "$1/doc/${page##*/}"
    done
}

# Every link from those files to a local file finds it in DIR, as unpacked.
expect_readme_links_resolve() { # dir
    local file target
    while IFS= read -r file; do
        while IFS= read -r target; do
            [[ -e "$(dirname "$file")/$target" ]] || fail "$file links to $target, which the package lacks"
        done < <(grep -oE '\]\([^)#]+' "$file" | sed 's/^](//' | grep -vE '^[a-z]+:' || true)
    done < <(readme_files "$1")
}
