#!/bin/sh
# Batch mode (-o OUTDIR FILE...): every page byte-identical to a single run of
# the same file, and a file that fails is reported without stopping the rest.
set -u
tool=$1
examples=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$dir/in/sub" "$dir/in/other"
cp "$examples" "$dir/in/examples.txt"
printf '' >"$dir/in/empty.txt"
printf '[b]a[/b]\r\n:?:?:?\r:1:1:1:\n\na]a]a]\r\n' >"$dir/in/breaks.bbc"
printf 'no extension:)' >"$dir/in/sub/notes"
# A CR LF cut by the tool's 256 KiB reads (a pipe) and by its 4 MiB windows
# (a file), and a line longer than one read.
awk 'BEGIN { s = "x"; for (i = 0; i < 18; i++) s = s s; printf "%s\r\n", substr(s, 2);
             t = ":?"; for (i = 0; i < 18; i++) t = t t; printf "%s]\r\n", t;
             for (i = 0; i < 4; i++) s = s s; printf "%s\r\nend", substr(s, 2^18 + 2^19 + 6) }' \
    >"$dir/in/long.txt"
[ "$(od -An -c -j 4194303 -N 2 "$dir/in/long.txt" | tr -d ' ')" = '\r\n' ] ||
    fail "long.txt does not put a CR LF across 4 MiB"
inputs="$dir/in/examples.txt $dir/in/empty.txt $dir/in/breaks.bbc $dir/in/sub/notes $dir/in/long.txt"

for opt in "" --lines-only; do
    rm -rf "$dir/out"
    # shellcheck disable=SC2086
    "$tool" $opt -o "$dir/out" $inputs 2>"$dir/err" || fail "batch $opt failed: $(cat "$dir/err")"
    [ -s "$dir/err" ] && fail "batch $opt wrote to stderr: $(cat "$dir/err")"
    for f in $inputs; do
        name=$(basename "$f"); name=${name%.*}.html
        # shellcheck disable=SC2086
        "$tool" $opt "$f" >"$dir/single" || fail "single run of $f failed"
        cmp -s "$dir/single" "$dir/out/$name" || fail "batch $opt page $name differs from a single run"
        # A pipe is read in other pieces than a file is mapped: same page.
        # shellcheck disable=SC2086
        cat "$f" | "$tool" $opt >"$dir/piped" || fail "piped run of $f failed"
        cmp -s "$dir/piped" "$dir/single" || fail "$name from a pipe differs from the file"
    done
    [ "$(ls "$dir/out" | wc -l)" -eq 5 ] || fail "batch $opt wrote other files: $(ls "$dir/out")"
done

# A missing file, a folder and a clash of names: each reported, the rest written.
printf 'second x' >"$dir/in/other/breaks.txt"
rm -rf "$dir/out"
"$tool" -o "$dir/out" "$dir/in/missing.txt" "$dir/in/breaks.bbc" "$dir/in/sub" \
    "$dir/in/other/breaks.txt" "$dir/in/examples.txt" 2>"$dir/err"
status=$?
[ $status -eq 1 ] || fail "failed files gave exit $status"
grep -q "cannot open .*missing.txt" "$dir/err" || fail "missing file not reported: $(cat "$dir/err")"
grep -q "cannot read .*in/sub" "$dir/err" || fail "folder not reported: $(cat "$dir/err")"
grep -q "other/breaks.txt.*already" "$dir/err" || fail "name clash not reported: $(cat "$dir/err")"
[ "$(wc -l <"$dir/err")" -eq 3 ] || fail "expected three errors: $(cat "$dir/err")"
"$tool" "$dir/in/breaks.bbc" | cmp -s - "$dir/out/breaks.html" || fail "page after errors differs"
"$tool" "$dir/in/examples.txt" | cmp -s - "$dir/out/examples.html" || fail "page after errors differs"
[ "$(ls -A "$dir/out" | wc -l)" -eq 2 ] || fail "failed files left something: $(ls -A "$dir/out")"

# A page that cannot be written replaces nothing and leaves nothing.
if [ "$(id -u)" -ne 0 ]; then
    mkdir "$dir/locked" && chmod 500 "$dir/locked"
    "$tool" -o "$dir/locked" "$dir/in/breaks.bbc" 2>"$dir/err" && fail "read-only folder gave exit 0"
    grep -q "breaks.bbc" "$dir/err" || fail "read-only folder error unclear: $(cat "$dir/err")"
fi

# The output folder must be one; -o needs files and takes no standard input.
"$tool" -o "$dir/in/breaks.bbc" "$dir/in/empty.txt" 2>"$dir/err" && fail "a file as OUTDIR gave exit 0"
grep -q "not a folder" "$dir/err" || fail "a file as OUTDIR unclear: $(cat "$dir/err")"
"$tool" -o "$dir/out" >/dev/null 2>&1; [ $? -eq 2 ] || fail "-o without files not rejected"
"$tool" -o "$dir/out" - </dev/null >/dev/null 2>&1; [ $? -eq 2 ] || fail "-o with stdin not rejected"
"$tool" "$dir/in/breaks.bbc" "$dir/in/empty.txt" >/dev/null 2>&1; [ $? -eq 2 ] ||
    fail "two files without -o not rejected"
echo ok
