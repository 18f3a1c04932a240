#!/usr/bin/env bash
# Configures and builds Tapestrel into a build folder, quietly unless something fails:
#   build.sh BUILD_DIR [cmake options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
mkdir -p "$dir"
if ! cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >"$dir/configure.log" 2>&1; then
    cat "$dir/configure.log"; exit 1
fi
if ! cmake --build "$dir" >"$dir/build.log" 2>&1; then
    grep -v -E '^\[[0-9]+/[0-9]+\]' "$dir/build.log"; exit 1
fi
grep -E 'warning:' "$dir/build.log" || true
