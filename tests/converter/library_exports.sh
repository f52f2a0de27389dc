#!/bin/sh
# The shared library defines exactly its five exports and carries its version.
set -u
lib=$1
version=$2
fail() { echo "FAIL: $*"; exit 1; }

defined=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort | tr '\n' ' ')
[ "$defined" = "Hvost Shapka Shapka_safe bbcode2html bbcode2html_safe " ] || fail "dynamic symbols: $defined"
for name in bbcode2html Shapka Hvost bbcode2html_safe Shapka_safe; do
    nm -D --defined-only "$lib" | grep -q " T $name\$" || fail "$name is not a function"
done
readelf -p .tagforge_version "$lib" | grep -qF "FileVersion=$version;ProductVersion=$version" \
    || fail "version $version missing"
readelf -d "$lib" | grep -q "SONAME.*\[libtagforge.so\]" || fail "soname is not libtagforge.so"
echo ok
