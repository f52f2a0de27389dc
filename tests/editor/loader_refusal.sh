#!/bin/sh
# The system loader binds libtagforge.so when the editor starts and refuses
# to start it when the library, or one of its three names, is missing.
set -u
program=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

readelf -d "$program" | grep -q 'NEEDED.*\[libtagforge.so\]' || fail "libtagforge.so is not imported by name"
readelf -d "$program" | grep -q 'RUNPATH.*\[\$ORIGIN\]\|RPATH.*\[\$ORIGIN\]' || fail "no \$ORIGIN search path"
for name in bbcode2html Shapka Hvost; do
    nm -D --undefined-only "$program" | grep -q " $name\$" || fail "$name is not imported"
done

cp "$program" "$dir/Quillmark"
QT_QPA_PLATFORM=offscreen "$dir/Quillmark" >"$dir/out" 2>&1
status=$?
[ $status -ne 0 ] || fail "started without the library"
grep -q "libtagforge.so" "$dir/out" || fail "no loader message about the library: $(cat "$dir/out")"

# A library that lacks Hvost.
printf 'void bbcode2html(void){}\nvoid Shapka(void){}\n' >"$dir/stub.c"
cc -shared -fPIC -o "$dir/libtagforge.so" "$dir/stub.c" || fail "cannot build the stub library"
QT_QPA_PLATFORM=offscreen "$dir/Quillmark" >"$dir/out" 2>&1
status=$?
[ $status -ne 0 ] || fail "started with a library lacking Hvost"
grep -q "Hvost" "$dir/out" || fail "no loader message about Hvost: $(cat "$dir/out")"
echo ok
