#!/usr/bin/env bash
# Installs whatever is missing, builds Tapestrel and runs every test through CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" all
mkdir -p "$root/build"
"$root/scripts/build.sh" "$root/build/release"
(cd "$root/build/release" && ctest --output-on-failure -j "$(nproc)")

# The same test programs once more, built with AddressSanitizer and UndefinedBehaviorSanitizer.
"$root/scripts/build.sh" "$root/build/sanitize" -DTAPESTREL_SANITIZE=ON -DTAPESTREL_BUILD_BENCH=OFF
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$root/tests/support/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$root/build/sanitize" && ctest --output-on-failure -j "$(nproc)" -L qtest)
