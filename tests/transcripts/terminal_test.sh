#!/usr/bin/env bash
# Runs downunder in a real terminal: a tmux pane of fixed size on a UTF-8 locale, as
# on any desktop. Keys go in with send-keys; the screen is read with
# capture-pane and polled against a deadline, never a fixed sleep.
#
#   terminal_test.sh native PROGRAM   the Linux build: the Japanese readable on
#                                     the UTF-8 screen, and through luit as a
#                                     Shift_JIS terminal; Ctrl+C ends it
#   terminal_test.sh windows PROGRAM  the Windows build under Wine (WINEPREFIX
#                                     set by the caller), in Wine's console in
#                                     code pages 437, 932 and 65001
#
# Every dialogue is also typed as a Japanese input method types it: full-width
# digits, signs and spaces.
set -euo pipefail
mode=$1 program=$2

source "$(dirname "$0")/../lib.sh"
require tmux tmux
if [[ $mode == native ]]; then
    require luit "luit xfonts-encodings"
else
    require wine "wine wine64"
fi

unset LC_ALL LC_CTYPE LC_MESSAGES LANGUAGE
export LANG=C.UTF-8
socket="downunder-terminal-test-$$"
t() { tmux -L "$socket" -f /dev/null "$@"; }
trap 't kill-server 2>/dev/null || true' EXIT

# Whether a line's trailing spaces come out of capture-pane differs between
# tmux versions (and Wine's console does not draw them), so they are dropped on
# both sides of the comparison; the cursor's place checks the prompt's space.
screen() { t capture-pane -p -t "$1" | sed 's/ *$//'; }
as_drawn() { sed 's/ *$//' <<<"$1"; }
if [[ $mode == windows ]]; then
    wait_seconds=60       # Wine starts its console first
    export WINEDEBUG=-all # nothing of Wine's own on the screen
    # Wine writes a complaint into the console when this is unset, as it is in
    # containers and chroots.
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR
else
    wait_seconds=20
fi

fail_showing_screen() { # session reason
    printf -- '--- the screen of %s (cursor in column %s):\n' "$1" "$(t display -p -t "$1" '#{cursor_x}')"
    screen "$1" | cat -A
    fail "$2"
}

# Waits until the screen, less its empty lines at the end, is exactly $2, with
# the cursor just after its last line (in cells: a Japanese character takes two).
expect_screen() {
    local deadline=$((SECONDS + wait_seconds)) expected column
    expected=$(as_drawn "$2")
    column=$(printf '%s' "${2##*$'\n'}" | wc -L)
    until [[ "$(screen "$1")" == "$expected" && "$(t display -p -t "$1" '#{cursor_x}')" == "$column" ]]; do
        ((SECONDS < deadline)) || fail_showing_screen "$1" "expected the screen:"$'\n'"$expected"$'\n'"with the cursor in column $column"
        sleep 0.05
    done
}

start() { # name command
    t new-session -d -s "$1" -x 100 -y 40 "$2" \; set-option -w -t "$1" remain-on-exit on
}

# A typed pass, with each prompt on the screen before the key that answers it,
# then answers that are refused: the message, then the same prompt again; then
# two passes typed in full width, the second with the minus sign given. Each
# key waits for the answer to the one before, as a person would: keys typed
# ahead are echoed at once, before the program has answered.
dialogue() { # name command minus-sign
    local hint='Ctrl+Cで終了します' minus=$3 shown
    start "$1" "$2"
    shown="$hint"$'\n'
    expect_screen "$1" "$shown"'カード枚数：m = '
    t send-keys -t "$1" 3 Enter
    expect_screen "$1" "$shown"'カード枚数：m = 3'$'\n''試行回数：n = '
    t send-keys -t "$1" 2 Enter
    shown+="カード枚数：m = 3
試行回数：n = 2
試行前：
$(row 1 2 3)
1回目:
$(row 1 3 2)
2回目:
$(row 1 2 3)
$hint
"
    expect_screen "$1" "$shown"'カード枚数：m = '
    t send-keys -t "$1" abc Enter
    shown+=$'カード枚数：m = abc\n整数を入力してください\n'
    expect_screen "$1" "$shown"'カード枚数：m = '
    t send-keys -t "$1" 101 Enter
    shown+=$'カード枚数：m = 101\nカード枚数は100以下にしてください\n'
    expect_screen "$1" "$shown"'カード枚数：m = '
    t send-keys -t "$1" ５ Enter
    expect_screen "$1" "$shown"$'カード枚数：m = ５\n試行回数：n = '
    t send-keys -t "$1" ２ Enter
    shown+="カード枚数：m = ５
試行回数：n = ２
試行前：
$(row 1 2 3 4 5)
1回目:
$(row 1 3 5 4 2)
2回目:
$(row 1 5 2 4 3)
$hint
"
    expect_screen "$1" "$shown"'カード枚数：m = '
    t send-keys -t "$1" '　３' Enter
    expect_screen "$1" "$shown"$'カード枚数：m = 　３\n試行回数：n = '
    t send-keys -t "$1" "${minus}１" Enter
    shown+="カード枚数：m = 　３
試行回数：n = ${minus}１
試行前：
$(row 1 2 3)
$hint
"
    expect_screen "$1" "$shown"'カード枚数：m = '
}

if [[ $mode == windows ]]; then
    # The same keys give the same screen in every code page: the console is
    # written and read as UTF-16.
    for code_page in 437 932 65001; do
        dialogue "cp$code_page" "cd '$(dirname "$program")' && wine cmd /c 'chcp $code_page >nul & $(basename "$program")'" －
        echo "ok: Wine's console in code page $code_page shows and reads the Japanese dialogue"
    done
    exit 0
fi

dialogue utf8 "'$program'" －
echo "ok: a UTF-8 terminal shows and reads the Japanese dialogue"

# The session each README shows, typed as it shows it: its answers after
# the prompts they answer, and then the screen is its block, line for line.
# The block ends at a prompt, whose blank a screen does not show.
readme_session() { # name readme
    local block line shown='' answer
    block=$(awk -v hint='Ctrl+Cで終了します' '
        /^```/ { if (inside) exit; opened = 1; next }
        opened && !inside { inside = ($0 == hint); opened = 0 }
        inside' "$2")
    [[ -n $block ]] || fail "$2 shows no session beginning with the quit hint"
    start "$1" "'$program'"
    while IFS= read -r line; do
        if [[ $line =~ ^(カード枚数：m|試行回数：n)' = '(.+)$ ]]; then
            answer=${BASH_REMATCH[2]}
            expect_screen "$1" "$shown${BASH_REMATCH[1]} = "
            t send-keys -t "$1" -l "$answer"
            t send-keys -t "$1" Enter
        fi
        shown+=$line$'\n'
    done <<<"${block%$'\n'*}"
    line=${block##*$'\n'}
    [[ $line == *' =' ]] || fail "$2's session does not end at a prompt: $line"
    expect_screen "$1" "$shown$line "
}
for readme in README.md README.ja.md; do
    readme_session "${readme//./-}" "$(dirname "$0")/../../$readme"
done
echo "ok: the session the READMEs show is the program's, on a UTF-8 terminal"
# luit under the C locale: downunder writes Shift_JIS, luit shows it as UTF-8, and
# turns what is typed into Shift_JIS; it gives − (U+2212) the bytes of －.
dialogue shift-jis "env LC_ALL=C luit -encoding SJIS '$program'" −
echo "ok: a Shift_JIS terminal (luit) shows and reads the same dialogue"

# Ctrl+C in the middle of a long pass ends the process at once, by SIGINT. A
# small perl parent, deaf to Ctrl+C itself, reaps downunder and writes down how it
# ended; downunder starts with the default action for SIGINT, as from a shell.
report="$(mktemp -d)/ended"
start interrupt "perl -e '
    \$SIG{INT} = \"IGNORE\";
    my \$pid = fork // die;
    if (!\$pid) { \$SIG{INT} = \"DEFAULT\"; exec @ARGV or exit 127 }
    waitpid(\$pid, 0);
    open(my \$f, \">\", \"$report\") or die;
    print \$f (\$? & 127 ? \"signal \" . (\$? & 127) : \"status \" . (\$? >> 8));
' '$program'"
deadline=$((SECONDS + 20))
until [[ "$(screen interrupt)" == *"m =" ]]; do
    ((SECONDS < deadline)) || fail_showing_screen interrupt "no card prompt"
    sleep 0.05
done
t send-keys -t interrupt '100 2000000' Enter
deadline=$((SECONDS + 20))
until [[ "$(screen interrupt)" == *"   99   "* ]]; do
    ((SECONDS < deadline)) || fail_showing_screen interrupt "no rows of cards"
    sleep 0.05
done
t send-keys -t interrupt C-c
deadline=$((SECONDS + 5))
until [[ -s "$report" ]]; do
    ((SECONDS < deadline)) || fail_showing_screen interrupt "still running 5 s after Ctrl+C"
    sleep 0.05
done
[[ "$(cat "$report")" == "signal 2" ]] || fail_showing_screen interrupt "ended by $(cat "$report"), not by SIGINT"
rm -r "$(dirname "$report")"
echo "ok: Ctrl+C ends a long pass by SIGINT"
