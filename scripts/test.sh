#!/usr/bin/env bash
# Installs whatever is missing, builds Tapestrel and runs every test through CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" all
# The window and core tests run once more in German, where a comma is the decimal mark; Debian builds only the
# locales /etc/locale.gen names.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)$/\1/' /etc/locale.gen
    grep -qx 'de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    "${sudo[@]}" locale-gen --keep-existing >/dev/null
fi
mkdir -p "$root/build"
# Every test runs here, or fails: none may skip a part it cannot have.
unset TAPESTREL_TEST_SKIP
# Tapestrel for Windows first (Qt for Windows comes from the cache after the first run): the Linux build's tests
# include the Windows package under Wine, and the Windows build's own test programs run under Wine as well.
TAPESTREL_WINDOWS_TESTS=ON "$root/scripts/build-windows.sh" "$root/build/windows"
# scripts/run.sh builds the same folder without the tests: say every option this run needs, never inherit them.
"$root/scripts/build.sh" "$root/build/release" -DTAPESTREL_BUILD_TESTS=ON -DTAPESTREL_BUILD_BENCH=ON \
    -DTAPESTREL_SANITIZE=OFF -DTAPESTREL_WINDOWS_BUILD="$root/build/windows"
# A folder without tests is a failure, not a pass.
(cd "$root/build/release" && ctest --no-tests=error --output-on-failure -j "$(nproc)")
# The Qt Test programs that need no display, again in German: numbers, times and dates as a German system writes them.
(cd "$root/build/release" && LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 \
    ctest --no-tests=error --output-on-failure -j "$(nproc)" -L offscreen)
(cd "$root/build/windows" && ctest --no-tests=error --output-on-failure -j "$(nproc)" -L windows)

# The same test programs once more, built with AddressSanitizer and UndefinedBehaviorSanitizer.
"$root/scripts/build.sh" "$root/build/sanitize" -DTAPESTREL_SANITIZE=ON -DTAPESTREL_BUILD_TESTS=ON \
    -DTAPESTREL_BUILD_BENCH=OFF
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$root/tests/support/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$root/build/sanitize" && ctest --no-tests=error --output-on-failure -j "$(nproc)" -L qtest)
