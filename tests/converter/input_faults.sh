#!/bin/sh
# Inputs that are not plain messages, and a batch interrupted: the tool names
# the file and goes on with the others, never overwrites its own input, never
# reads without end, and leaves no half-written page behind.
set -u
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir "$dir/in"
printf '[b]small[/b] :)\r\n' >"$dir/in/b.txt"
# Some 200 MB of lines: long enough to be caught in the middle.
yes '[b]bold[/b] text :) [url=http://example.com]link[/url] [color=red]x[/color]' |
    head -c 200000000 >"$dir/in/big.txt"

# Runs a command with its address space capped at $1 KB. Sanitizer builds
# reserve more address space than any cap allows: they run it uncapped.
capped() {
    limit=$1
    shift
    if [ -n "${TAGFORGE_SANITIZED:-}" ]; then
        "$@"
    else
        (ulimit -v "$limit" && exec "$@")
    fi
}

# The page being written, once the tool has started on big.txt.
wait_for_temp() {
    i=0
    while [ $i -lt 1000 ]; do
        for f in "$dir/out"/big.html.*; do
            [ -s "$f" ] && return 0
        done
        sleep 0.01
        i=$((i + 1))
    done
    fail "no page in progress for big.txt"
}

# An input that is also the output: refused, the input untouched.
mkdir "$dir/same"
printf '[i]source[/i]' >"$dir/same/self.html"
"$tool" -o "$dir/same" "$dir/same/self.html" "$dir/in/b.txt" 2>"$dir/err"
status=$?
[ $status -eq 1 ] || fail "input as output gave exit $status"
printf '[i]source[/i]' | cmp -s - "$dir/same/self.html" || fail "the input was overwritten"
grep -q "self.html" "$dir/err" || fail "input as output not reported: $(cat "$dir/err")"
[ -s "$dir/same/b.html" ] || fail "the other file was not converted"
# The same file under another name (a hard link) is refused the same way.
ln "$dir/in/b.txt" "$dir/same/linked.html"
"$tool" -o "$dir/same" "$dir/in/b.txt" "$dir/same/linked.html" 2>"$dir/err" &&
    fail "a hard link to the input as its page gave exit 0"
grep -q "linked.html" "$dir/err" || fail "hard link not reported: $(cat "$dir/err")"
printf '[b]small[/b] :)\r\n' | cmp -s - "$dir/in/b.txt" || fail "the linked input was overwritten"

# What is not a regular file: a device that never ends and a FIFO nobody
# writes to. Refused at once, single and batch; memory is capped so the old
# endless read fails fast instead of filling the machine.
mkfifo "$dir/fifo"
for input in /dev/zero "$dir/fifo"; do
    capped 400000 timeout 20 "$tool" "$input" >/dev/null 2>"$dir/err"
    status=$?
    [ $status -eq 1 ] || fail "$input gave exit $status: $(cat "$dir/err")"
    grep -q "cannot read $input: not a regular file" "$dir/err" ||
        fail "$input not refused: $(cat "$dir/err")"
    rm -rf "$dir/out"
    capped 400000 timeout 20 "$tool" -o "$dir/out" "$input" "$dir/in/b.txt" 2>"$dir/err"
    status=$?
    [ $status -eq 1 ] || fail "batch with $input gave exit $status: $(cat "$dir/err")"
    grep -q "not a regular file" "$dir/err" || fail "batch: $input not refused: $(cat "$dir/err")"
    [ -s "$dir/out/b.html" ] || fail "batch with $input: the other file was not converted"
done
# Standard input may be a pipe, but a line without end stops at the limit.
capped 1500000 timeout 60 "$tool" --lines-only </dev/zero >/dev/null 2>"$dir/err"
status=$?
[ $status -eq 1 ] || fail "endless standard input gave exit $status: $(cat "$dir/err")"
grep -q "longer than" "$dir/err" || fail "endless line not reported: $(cat "$dir/err")"

# An input cut short while it is converted: that file's error, the rest done.
rm -rf "$dir/out"
cp "$dir/in/big.txt" "$dir/in/shrinking.txt"
"$tool" -o "$dir/out" "$dir/in/big.txt" "$dir/in/b.txt" 2>"$dir/err" &
pid=$!
wait_for_temp
kill -STOP $pid
truncate -s 1000 "$dir/in/big.txt"
kill -CONT $pid
wait $pid
status=$?
[ $status -eq 1 ] || fail "input cut short gave exit $status: $(cat "$dir/err")"
grep -q "big.txt" "$dir/err" || fail "input cut short not reported: $(cat "$dir/err")"
[ -s "$dir/out/b.html" ] || fail "input cut short: the other file was not converted"
[ -e "$dir/out/big.html" ] && fail "a page from an input cut short"
[ "$(ls -A "$dir/out")" = b.html ] || fail "input cut short left: $(ls -A "$dir/out")"
mv "$dir/in/shrinking.txt" "$dir/in/big.txt"

# Interrupted in the middle of a batch: no temporary file is left behind.
for sig in TERM INT; do
    rm -rf "$dir/out"
    # A shell starts background commands with SIGINT ignored; undo that.
    env --default-signal=INT "$tool" -o "$dir/out" "$dir/in/big.txt" 2>"$dir/err" &
    pid=$!
    wait_for_temp
    kill -$sig $pid
    wait $pid
    status=$?
    [ $status -gt 128 ] || fail "SIG$sig gave exit $status: $(cat "$dir/err")"
    [ -z "$(ls -A "$dir/out")" ] || fail "SIG$sig left: $(ls -A "$dir/out")"
done
echo ok
