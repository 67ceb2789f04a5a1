#!/usr/bin/env bash
# The program's files as the READMEs' Layout shows them: every source file
# listed, in the same order in both READMEs; each includes only files below
# itself there, so the includes point one way and form no circle; and each
# platform is named in its own file alone, so that the rest of the program
# never asks which platform it is on; and streams.h, what every platform
# shares, includes nothing of any one of them.
#
#   layout_test.sh SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
cd "$1"

# The source files of a README's Layout section, one "place path" a line:
# files in one entry share its place.
layout() { # readme heading
    local place=0 line token stem choices choice
    while IFS= read -r line; do
        place=$((place + 1))
        # The entry's own names stand before its first colon.
        for token in $(grep -o '`[^`]*`' <<<"${line%%\`:*}\`" | tr -d '`'); do
            if [[ $token =~ ^(.*)\{(.*)\}$ ]]; then
                stem=${BASH_REMATCH[1]}
                IFS=, read -ra choices <<<"${BASH_REMATCH[2]}"
                for choice in "${choices[@]}"; do
                    echo "$place $stem$choice"
                done
            else
                echo "$place $token"
            fi
        done
    done < <(awk -v heading="$2" '$0 == heading { on = 1; next }
                                  on && /^## / { exit }
                                  on && /^- `/ { print }' "$1") | grep -E '\.(h|cpp)$'
}
english=$(layout README.md "## Layout")
japanese=$(layout README.ja.md "## ファイル構成")
[[ -n $english ]] || fail "README.md has no Layout section"
[[ $english == "$japanese" ]] ||
    fail "the Layouts of README.md and README.ja.md differ:"$'\n'"$(diff <(echo "$english") <(echo "$japanese"))"

declare -A place
while read -r at path; do
    place[$path]=$at
done <<<"$english"

sources=(main.cpp console/*.h console/*.cpp deal/*.h deal/*.cpp)
for source in "${sources[@]}"; do
    [[ -n ${place[$source]:-} ]] || fail "$source is not in README.md's Layout"
done

for source in "${sources[@]}"; do
    while IFS= read -r included; do
        [[ $included == "${source%.cpp}.h" ]] && continue # its own header
        [[ -n ${place[$included]:-} ]] || fail "$source includes $included, which is not in the Layout"
        ((place[$included] > place[$source])) ||
            fail "$source includes $included, which stands above it in the Layout"
    done < <(sed -n 's/^#include "\(.*\)"/\1/p' "$source")
done

# What names a platform, and the one file that may.
only_in() { # file pattern...
    local file=$1 pattern named
    shift
    for pattern in "$@"; do
        named=$(grep -lE -- "$pattern" "${sources[@]}" | grep -vxF "$file" || true)
        [[ -z $named ]] || fail "$pattern is named outside $file:"$'\n'"$named"
    done
}
only_in console/windows.cpp '\b_WIN32\b' '\bWIN32\b' '<windows\.h>' '<io\.h>'
only_in console/web.cpp '\b__EMSCRIPTEN__\b' '<emscripten\.h>'
only_in console/posix.cpp '<unistd\.h>' '<poll\.h>' '<langinfo\.h>'
# The Windows console: its API, and the conversion of its UTF-16, which only
# the Windows side calls (console_input.* is platform-free, to be tested on Linux).
only_in_files() { # pattern file...
    local pattern=$1 named
    shift
    named=$(grep -lE -- "$pattern" "${sources[@]}" | grep -vxF -f <(printf '%s\n' "$@") || true)
    [[ -z $named ]] || fail "$pattern is named outside $*:"$'\n'"$named"
}
only_in_files '\b(HANDLE|DWORD|[A-Za-z]+ConsoleW?|_get_osfhandle|_fileno|wchar_t)\b' console/windows.cpp
only_in_files '\b(ConsoleInputState|convertConsoleInput|consoleBytesFor|consoleUnitsFor)\b' \
    console/windows.cpp console/console_input.h console/console_input.cpp
# What every platform shares includes standard headers alone.
while IFS= read -r included; do
    [[ $included =~ ^\<[a-z_]+\>$ ]] || fail "console/streams.h includes $included, not a standard header"
done < <(sed -n 's/^#include *//p' console/streams.h)
# stdio's read of a byte is written once, for every platform that reads so.
only_in console/streams.cpp '\bgetc\b'
echo "ok: ${#sources[@]} source files in the Layout of both READMEs, includes pointing down it, each platform in its own file, streams.h of none"
