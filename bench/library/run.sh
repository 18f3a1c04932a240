#!/usr/bin/env bash
# Builds and runs the library benchmark: adding a picture against a plain copy, and the name check by library size.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
cmake --build "$build" --target bench_library -j2 >/dev/null
exec env QT_QPA_PLATFORM=offscreen "$build/bench/library/bench_library"
