#!/usr/bin/env bash
# The READMEs and the documents they link, in step: the Japanese README holds
# the English one's two commands and its quick loop exactly, so that they
# cannot drift apart on what a newcomer runs; right after the commands both open with the map (the
# Layout, one pass, the glossary); every local link leads to a file; and each
# document under doc/ has its twin in the other language, linked from the
# README of its own language; and wherever the docs state the card width, it
# is the program's.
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

# The quick loop beside them, the same in both.
quick=$(awk '/^The quick loop while changing the code/ { want = 1; next }
             want && /^    [^ ]/ { print; exit }' README.md)
[[ -n $quick ]] || fail "README.md does not give the quick loop after its two commands"
grep -qxF -- "$quick" README.ja.md || fail "README.ja.md lacks the quick loop:"$'\n'"$quick"

head -n 5 README.md | grep -qF '(README.ja.md)' || fail "README.md does not link to README.ja.md at its top"
head -n 5 README.ja.md | grep -qF '(README.md)' || fail "README.ja.md does not link to README.md at its top"

# Each README, and the sections its commands are followed by, in order.
declare -A opening=(
    [README.md]="## The two commands|## Layout|## One pass|## Glossary"
    [README.ja.md]="## 2 つのコマンド|## ファイル構成|## 1 回のパスの流れ|## 用語"
)
for readme in README.md README.ja.md; do
    IFS='|' read -ra want <<<"${opening[$readme]}"
    headings=$(grep -E '^## ' "$readme" | grep -xF -A $((${#want[@]} - 1)) -- "${want[0]}" || true)
    [[ $headings == "$(printf '%s\n' "${want[@]}")" ]] ||
        fail "$readme does not follow its commands with the Layout, one pass and the glossary:"$'\n'"$headings"
done

# The files a markdown file links to, one a line, as paths from the source
# folder; web addresses and links within the page are left out.
local_links() { # file
    local target targets=() folder=.
    [[ $1 == */* ]] && folder=${1%/*}
    while IFS= read -r target; do
        [[ -z $target || $target =~ ^[a-z]+: ]] || targets+=("$folder/$target")
    done < <(grep -oE '\]\([^)]*\)' "$1" | sed 's/^](//; s/)$//; s/#.*//')
    ((${#targets[@]} == 0)) || realpath -m --relative-to=. "${targets[@]}"
}
documents=(doc/*.md)
((${#documents[@]})) || fail "doc/ holds no documents"
for file in README.md README.ja.md "${documents[@]}"; do
    while IFS= read -r target; do
        [[ -e $target ]] || fail "$file links to $target, which does not exist"
    done < <(local_links "$file")
done

# doc/X.md and doc/X.ja.md: each has its twin, links to it in its first
# lines, and is linked from the README of its language.
declare -A linked=([README.md]=$(local_links README.md) [README.ja.md]=$(local_links README.ja.md))
for document in "${documents[@]}"; do
    case $document in
    *.ja.md) twin=${document%.ja.md}.md readme=README.ja.md ;;
    *) twin=${document%.md}.ja.md readme=README.md ;;
    esac
    [[ -e $twin ]] || fail "$document has no twin $twin"
    head -n 5 "$document" | grep -qF "(${twin##*/})" || fail "$document does not link to $twin at its top"
    grep -qxF "$document" <<<"${linked[$readme]}" || fail "$readme does not link to $document"
done
# The card width where the docs say it, so that a new kCardWidth cannot leave
# them behind: the sample session's rows, and each phrase below that states a
# width, as a numeral or an English word, across line breaks.
width=$(card_width)
numbers=(zero one two three four five six seven eight nine ten)
stale=
for readme in README.md README.ja.md; do
    for deck in "1 2 3 4 5" "1 3 5 4 2" "1 5 2 4 3"; do
        # shellcheck disable=SC2086 # the cards, one argument each
        grep -qxF -- "$(row $deck)" "$readme" || stale+=$'\n'"$readme: the sample session's row of $deck"
    done
done
width_phrases=(
    '%([0-9]+)d'                                  # "%5d"
    '`kCardWidth` \(([a-z]+)\)' '`kCardWidth`（([0-9]+)）'
    '([0-9]+)·c'                                  # where place c's cell starts
    '([a-z]+)-byte cell' '([0-9]+) バイトのセル'
    "(in|card's) ([a-z]+) columns" '1 枚分の ([0-9]+) 桁' '([0-9]+) 桁の右寄せ'
)
stated=0
for file in README.md README.ja.md doc/*.md doc/*.1 console/rows.h; do
    text=$(tr '\n' ' ' <"$file" | sed 's/\\-/-/g; s/  */ /g')
    for phrase in "${width_phrases[@]}"; do
        while IFS= read -r found; do
            [[ -n $found && $found =~ $phrase ]] || continue
            said=${BASH_REMATCH[-1]}
            [[ $said == "$width" || $said == "${numbers[$width]:-}" ]] || stale+=$'\n'"$file: $found"
            stated=$((stated + 1))
        done < <(grep -oE -- "$phrase" <<<"$text" || true)
    done
done
[[ -z $stale ]] || fail "a card's cell is $width bytes (kCardWidth, console/rows.h), but these say otherwise:$stale"
((stated > 0)) || fail "no document states the card width any more: update this check's phrases"

echo "ok: the READMEs show the same two commands, then the map; ${#documents[@]} documents in doc/, each with its twin and linked; every local link resolves; the card width, $width, where the docs say it ($stated places)"
