#!/bin/sh
# The command-line tool's errors: a message on standard error naming the
# problem and a non-zero exit; normal use through standard input.
set -u
tool=$1
version=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$tool" "$dir/missing.txt" >"$dir/out" 2>"$dir/err" && fail "missing file gave exit 0"
grep -q "missing.txt" "$dir/err" || fail "missing file not named: $(cat "$dir/err")"
[ -s "$dir/out" ] && fail "missing file wrote output"

"$tool" "$dir" >"$dir/out" 2>"$dir/err" && fail "a folder as input gave exit 0"
grep -q "cannot read" "$dir/err" || fail "folder error unclear: $(cat "$dir/err")"

"$tool" --bogus >/dev/null 2>"$dir/err"; [ $? -eq 2 ] || fail "unknown option not rejected"

printf '[b]x[/b]' | "$tool" --lines-only >"$dir/out" || fail "stdin failed"
printf '<b>x</b><br>\r\n' | cmp -s - "$dir/out" || fail "stdin output wrong: $(cat "$dir/out")"

printf '' | "$tool" >"$dir/out" || fail "empty input failed"
[ "$(wc -c <"$dir/out")" -eq $((561 + 2 + 90 + 2)) ] || fail "empty page has the wrong size"
[ "$("$tool" --version)" = "tagforge $version" ] || fail "--version: $("$tool" --version)"

# "--" ends the options: a file may be named like one.
printf '[i]y' >"$dir/--lines-only"
(cd "$dir" && "$tool" --lines-only -- --lines-only) >"$dir/out" 2>"$dir/err" ||
    fail "file after -- not read: $(cat "$dir/err")"
printf '<i>y<br>\r\n' | cmp -s - "$dir/out" || fail "file after -- converted wrongly: $(cat "$dir/out")"
"$tool" -- --bogus >/dev/null 2>"$dir/err" && fail "-- --bogus gave exit 0"
grep -q "cannot open --bogus" "$dir/err" || fail "-- --bogus not read as a file: $(cat "$dir/err")"

# Help and version report a failed write.
if [ -w /dev/full ]; then
    for opt in --help --version; do
        "$tool" $opt >/dev/full 2>"$dir/err" && fail "$opt to a full disk gave exit 0"
        grep -q "cannot write" "$dir/err" || fail "$opt write error unclear: $(cat "$dir/err")"
    done
fi

# A disk that fills up mid-batch (a file-size limit here): the page that
# does not fit is reported and leaves nothing behind, the others are written.
mkdir "$dir/batch"
for i in 1 2 3; do printf '[b]x[/b]\r\n' >"$dir/batch/m$i.txt"; done
awk 'BEGIN { for (i = 0; i < 40000; i++) printf "[b]a long line of the message[/b]\r\n" }' >"$dir/batch/m2.txt"
(ulimit -f 1000 && exec "$tool" -o "$dir/pages" "$dir/batch/m1.txt" "$dir/batch/m2.txt" \
    "$dir/batch/m3.txt") >/dev/null 2>"$dir/err"
status=$?
[ $status -eq 1 ] || fail "a full disk mid-batch gave exit $status: $(cat "$dir/err")"
grep -q "m2" "$dir/err" || fail "the page that did not fit is not named: $(cat "$dir/err")"
[ "$(ls "$dir/pages")" = "$(printf 'm1.html\nm3.html')" ] ||
    fail "a full disk mid-batch left: $(ls "$dir/pages")"

# A reader that closes the pipe early ends the tool as it ends cat: by
# SIGPIPE, without a word on standard error.
awk 'BEGIN { for (i = 0; i < 200000; i++) printf "[b]x[/b] :)\r\n" }' >"$dir/long"
status=$( ("$tool" "$dir/long" 2>"$dir/err"; echo $? >"$dir/status") | head -c 10 >/dev/null; cat "$dir/status")
[ "$status" -eq 141 ] || fail "a closed pipe gave exit $status"
[ -s "$dir/err" ] && fail "a closed pipe was reported: $(cat "$dir/err")"

# Running out of memory is a message and exit 1, not an abort. One line of
# 8 MB of ":)" converts to some 170 MB, far above the limit. Sanitizer builds
# reserve more address space than any limit allows, so they skip this.
if [ -z "${TAGFORGE_SANITIZED:-}" ]; then
    awk 'BEGIN { s = ":)"; for (i = 0; i < 22; i++) s = s s; printf "%s", s }' >"$dir/big"
    (ulimit -v 100000 && exec "$tool" "$dir/big") >/dev/null 2>"$dir/err"
    status=$?
    [ $status -eq 1 ] || fail "out of memory gave exit $status: $(cat "$dir/err")"
    grep -q "out of memory" "$dir/err" || fail "out of memory not reported: $(cat "$dir/err")"
fi
echo ok
