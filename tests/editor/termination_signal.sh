#!/bin/sh
# The program ended by SIGTERM or SIGHUP (a shutdown without a session
# manager, a closed terminal) closes as its window would: it writes the
# autosave and its settings and exits normally instead of dying.
set -u
program=$1
dist=$(dirname "$program")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cp "$program" "$dist/libtagforge.so" "$dir/" || fail "cannot lay out the program folder"
cp -r "$dist/Program" "$dir/Program" || fail "cannot copy the data folder"

# "early": TERM while the windows are still being built (the lock is taken
# half-way), which must save as well as a TERM once the program runs.
for round in TERM HUP early; do
    sig=$round
    [ "$round" = early ] && sig=TERM
    rm -f "$dir/BBcode.ini" "$dir/Program/Temp.txt.lock"
    printf 'text of the last session' >"$dir/Program/Temp.txt"
    QT_QPA_PLATFORM=offscreen "$dir/Quillmark" >"$dir/out" 2>&1 &
    pid=$!
    # The lock on the autosave is taken once the text is restored.
    tries=0
    while [ ! -e "$dir/Program/Temp.txt.lock" ]; do
        tries=$((tries + 1))
        [ $tries -le 1500 ] || { kill -KILL $pid; fail "$round: the program did not start: $(cat "$dir/out")"; }
        sleep 0.02
    done
    [ "$round" = early ] || sleep 0.5
    kill -$sig $pid
    wait $pid
    status=$?
    [ $status -eq 0 ] || fail "$round: ended with status $status"
    [ -f "$dir/BBcode.ini" ] || fail "$round: the settings were not written"
    [ "$(cat "$dir/Program/Temp.txt")" = "text of the last session" ] ||
        fail "$round: the autosave changed: $(cat "$dir/Program/Temp.txt")"
    [ ! -e "$dir/Program/Temp.txt.lock" ] || fail "$round: the lock was left behind"
done
echo ok
