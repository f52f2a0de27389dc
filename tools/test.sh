#!/bin/sh
# Installs what Quillmark needs, builds it and runs every test:
#   0. every C++ source formatted as .clang-format says;
#   1. the whole project, tests and benchmarks built, ctest (which also builds
#      the Debian package, checks it with lintian and runs it as an ordinary
#      user);
#   2. the whole project again under AddressSanitizer and UBSan, ctest (the
#      package's tests and the journeys, whose web engine is too slow
#      sanitized, left to step 1; the web engine's own allocator
#      mismatch and its leaks at exit, in frames of its library alone, are
#      not ours and are suppressed);
#   3. the converter's libFuzzer target (clang), a short fuzz run.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/tools/install-deps.sh"
"$root/tools/check-format.sh"

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" -j "$jobs"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DQUILLMARK_SANITIZE=ON -DQUILLMARK_BUILD_BENCH=OFF
cmake --build "$root/build-asan" -j "$jobs"
# A sanitized test function runs several times slower than the 5 minutes
# QtTest allows by default.
QTEST_FUNCTION_TIMEOUT=1200000 \
ASAN_OPTIONS=new_delete_type_mismatch=0 \
LSAN_OPTIONS=suppressions="$root/tools/sanitizers/lsan.supp":print_suppressions=0 \
    ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" \
    -E '^(package|desktop_entry|appstream_metadata|journey_.*)$'

cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUILLMARK_FUZZ=ON \
    -DQUILLMARK_BUILD_EDITOR=OFF -DQUILLMARK_BUILD_TESTS=OFF -DQUILLMARK_BUILD_BENCH=OFF
cmake --build "$root/build-fuzz" -j "$jobs"
ctest --test-dir "$root/build-fuzz" --output-on-failure
