#!/usr/bin/env bash
# Runs deal in a real terminal: a tmux pane of fixed size, seen through luit as
# a Shift_JIS terminal shows it. Keys go in with send-keys; the screen is read
# with capture-pane and polled against a deadline, never a fixed sleep.
set -euo pipefail
deal=$1

export LC_ALL=C.UTF-8 # tmux and luit read the pane as UTF-8
socket="deal-terminal-test-$$"
t() { tmux -L "$socket" -f /dev/null "$@"; }
trap 't kill-server 2>/dev/null || true' EXIT

screen() { t capture-pane -N -p -t "$1"; } # -N: keep the spaces that end a line

fail() {
    printf 'FAIL: %s\n--- the screen of %s:\n' "$2" "$1"
    screen "$1" | cat -A
    exit 1
}

# Waits until the screen, less its empty lines at the end, is exactly $2.
expect_screen() {
    local deadline=$((SECONDS + 20))
    until [[ "$(screen "$1")" == "$2" ]]; do
        ((SECONDS < deadline)) || fail "$1" "expected the screen:"$'\n'"$2"
        sleep 0.05
    done
}

start() { # name command
    t new-session -d -s "$1" -x 100 -y 40 "$2" \; set-option -w -t "$1" remain-on-exit on
}

# The first pass, typed at the prompts, with each prompt on the screen before
# the key that answers it.
hint=$'Ctrl+Cで終了します'
start pass "luit -encoding SJIS '$deal'"
expect_screen pass "$hint"$'\n''カード枚数：m = '
t send-keys -t pass 3 Enter
expect_screen pass "$hint"$'\n''カード枚数：m = 3'$'\n''試行回数：n = '
t send-keys -t pass 2 Enter
expect_screen pass "$hint
カード枚数：m = 3
試行回数：n = 2
試行前：
    1    2    3
1回目:
    1    3    2
2回目:
    1    2    3
$hint
カード枚数：m = "

# Answers that are refused: the message, then the same prompt again. Each key
# waits for the answer to the one before, as a person would: keys typed ahead
# are echoed at once, before the program has answered.
shown=$(screen pass)
shown=${shown%'カード枚数：m = '}
t send-keys -t pass abc Enter
shown+=$'カード枚数：m = abc\n整数を入力してください\n'
expect_screen pass "$shown"'カード枚数：m = '
t send-keys -t pass 101 Enter
shown+=$'カード枚数：m = 101\nカード枚数は100以下にしてください\n'
expect_screen pass "$shown"'カード枚数：m = '
t send-keys -t pass 2 Enter
expect_screen pass "$shown"$'カード枚数：m = 2\n試行回数：n = '
echo "ok: prompts, a typed pass and refused answers on the screen"

# Ctrl+C in the middle of a long pass ends the process at once, by SIGINT. A
# small perl parent, deaf to Ctrl+C itself, reaps deal and writes down how it
# ended; deal starts with the default action for SIGINT, as from a shell.
report="$(mktemp -d)/ended"
start interrupt "perl -e '
    \$SIG{INT} = \"IGNORE\";
    my \$pid = fork // die;
    if (!\$pid) { \$SIG{INT} = \"DEFAULT\"; exec @ARGV or exit 127 }
    waitpid(\$pid, 0);
    open(my \$f, \">\", \"$report\") or die;
    print \$f (\$? & 127 ? \"signal \" . (\$? & 127) : \"status \" . (\$? >> 8));
' '$deal'"
deadline=$((SECONDS + 20))
until [[ "$(screen interrupt)" == *"m = " ]]; do
    ((SECONDS < deadline)) || fail interrupt "no card prompt"
    sleep 0.05
done
t send-keys -t interrupt '100 2000000' Enter
deadline=$((SECONDS + 20))
until [[ "$(screen interrupt)" == *"   99   "* ]]; do
    ((SECONDS < deadline)) || fail interrupt "no rows of cards"
    sleep 0.05
done
t send-keys -t interrupt C-c
deadline=$((SECONDS + 5))
until [[ -s "$report" ]]; do
    ((SECONDS < deadline)) || fail interrupt "still running 5 s after Ctrl+C"
    sleep 0.05
done
[[ "$(cat "$report")" == "signal 2" ]] || fail interrupt "ended by $(cat "$report"), not by SIGINT"
rm -r "$(dirname "$report")"
echo "ok: Ctrl+C ends a long pass by SIGINT"
