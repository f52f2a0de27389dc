#!/bin/sh
# Builds the Debian package and tries it as a user would: lintian finds no
# error; unpacked into a read-only root, the menu entry and the AppStream
# metadata validate; the installed program, run as an ordinary user with an
# empty home, types, previews and exits, and keeps its settings, text and
# page in that user's XDG folders, and the next run starts with the text.
# Nothing under the root changes.
#   package_test.sh BUILD_DIR DRIVER_LIBRARY
set -u
build=$1
driver=$2
fail() { echo "FAIL: $*"; exit 1; }

work=$(mktemp -d)
root=$work/root
home=$work/home
cleanup() { chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
# The ordinary user must reach the root and the driver.
chmod 755 "$work"

(cd "$build" && cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1) \
    || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/pkg/quillmark_*.deb) || fail "no package made"
echo "package: $(basename "$deb")"
dpkg-deb -f "$deb" Depends | grep -q "libqt6webenginecore6" || fail "dependencies not found"

lintian --fail-on error "$deb" || fail "lintian errors"

dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
desktop-file-validate "$root"/usr/share/applications/net.example.quillmark.desktop \
    || fail "desktop entry"
appstreamcli validate --no-net "$root"/usr/share/metainfo/net.example.quillmark.metainfo.xml \
    || fail "AppStream metadata"
for size in 16x16 22x22 24x24 32x32 48x48 64x64 128x128 256x256 scalable; do
    ls "$root"/usr/share/icons/hicolor/$size/apps/net.example.quillmark.* >/dev/null 2>&1 \
        || fail "no $size icon"
done
[ -x "$root/usr/bin/quillmark" ] && [ -x "$root/usr/bin/tagforge" ] || fail "commands missing"
[ -f "$root/usr/share/man/man1/tagforge.1.gz" ] || fail "tagforge manual page missing"
[ -f "$root/usr/lib/quillmark/Program/css_2.css" ] && [ -f "$root/usr/lib/quillmark/Help.html" ] \
    || fail "program folder incomplete"

chmod -R a-w "$root"
snapshot() { (cd "$root" && find . -printf '%p %M %s %T@\n' | sort && find . -type f -exec sha256sum {} + | sort); }
snapshot >"$work/before"

cp "$driver" "$work/driver.so"
mkdir "$home"
if [ "$(id -u)" -eq 0 ]; then
    chown nobody:nogroup "$home"
    as_user="setpriv --reuid=nobody --regid=nogroup --clear-groups --"
else
    as_user=""
fi

typed='[quote]Привет[/quote] :)'
run() {
    # shellcheck disable=SC2086
    env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
        LD_PRELOAD="$work/driver.so" QM_DRIVER_REPORT="$home/report" QM_DRIVER_TYPE="$1" \
        $as_user "$root/usr/bin/quillmark" >"$work/run.log" 2>&1
}
run "$typed"
status=$?
[ $status -eq 0 ] || { cat "$work/run.log"; fail "first run ended with status $status"; }
cat "$home/report"
grep -qx "start_text=" "$home/report" || fail "a new user's editor was not empty"
grep -qx "quote_background=rgb(228, 234, 242)" "$home/report" \
    || fail "the page did not find its style sheet and smileys"

ini=$home/.config/quillmark/BBcode.ini
autosave=$home/.local/share/quillmark/Temp.txt
page=$home/.local/share/quillmark/Temp.html
[ -f "$ini" ] || fail "no settings in ~/.config/quillmark"
grep -q '^\[Editor\]' "$ini" || fail "settings incomplete: $(cat "$ini")"
printf '%s' "$typed" | iconv -f UTF-8 -t WINDOWS-1251 | cmp -s - "$autosave" \
    || fail "autosave is not the typed text"
printf '%s' "$typed" | iconv -f UTF-8 -t WINDOWS-1251 | "$root/usr/bin/tagforge" | cmp -s - "$page" \
    || fail "the page file differs from the converter's page"

rm "$home/report"
run ""
status=$?
[ $status -eq 0 ] || { cat "$work/run.log"; fail "second run ended with status $status"; }
expected=$(printf '%s' "$typed" | /usr/bin/python3 -c \
    'import sys, urllib.parse; print(urllib.parse.quote(sys.stdin.read(), safe="-._~"))')
grep -qx "start_text=$expected" "$home/report" \
    || fail "the text did not come back: $(cat "$home/report")"

snapshot >"$work/after"
diff "$work/before" "$work/after" || fail "something changed under the root"
echo ok
