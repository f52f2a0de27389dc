#!/bin/sh
# Installs everything Quillmark needs to build, run and test on Debian 12.
# Safe to run again: apt-get skips what is already there.
# Later work adds package names to the lists below, nothing else.
set -eu

# binutils: nm and readelf for the export and loader tests.
BUILD="build-essential cmake ninja-build binutils"
QT="qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
    qt6-webengine-dev libqt6webenginecore6-bin qt6-webengine-dev-tools
    fonts-dejavu-core qt6-translations-l10n"
# Spell checking: the library and the Russian and English dictionaries.
SPELL="libhunspell-dev hunspell-ru hunspell-en-us"
# llvm: the symbolizer behind the sanitizers' reports; xauth: xvfb-run;
# chromium: the headless browser that opens the tool's safe pages.
TEST="libgtest-dev libbenchmark-dev clang clang-format libclang-rt-14-dev llvm
      xvfb xauth chromium"
# The data checker and generators (Pillow, the emoji font); imagemagick's
# import and xdotool to look at and drive the program under Xvfb, with openbox
# as the window manager that places and frames its windows; xclip to put a
# web page's rich text on the clipboard, as a browser's copy does.
TOOLS="python3-pil fonts-noto-color-emoji imagemagick xdotool openbox xclip"
# The screen reader's view in the accessibility test: the AT-SPI bus, a
# session bus to start it on, and its Python bindings.
ACCESS="at-spi2-core dbus-x11 python3-gi gir1.2-atspi-2.0"
# The Debian package and its checks: cpack's DEB generator runs dpkg-shlibdeps
# (dpkg-dev) and file; lintian, desktop-file-validate, appstreamcli.
PACKAGE="dpkg-dev file lintian desktop-file-utils appstream"

if [ "$(id -u)" -ne 0 ]; then
    SUDO=sudo
else
    SUDO=
fi

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $BUILD $QT $SPELL $TEST $TOOLS $ACCESS $PACKAGE
