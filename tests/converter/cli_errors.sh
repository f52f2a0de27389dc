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
echo ok
