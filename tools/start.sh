#!/bin/sh
# Installs what Quillmark needs, builds it and starts the editor from its
# program folder (the folder it reads its data from).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" --target Quillmark tagforge_cli
cd "$root/build/dist"
exec ./Quillmark "$@"
