#!/usr/bin/env bash
# Installs whatever is missing, builds Tapestrel and runs every test through CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" all
mkdir -p "$root/build"
"$root/scripts/build.sh" "$root/build/release"
cd "$root/build/release"
ctest --output-on-failure -j "$(nproc)"
