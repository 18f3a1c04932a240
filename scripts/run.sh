#!/usr/bin/env bash
# Installs whatever is missing, builds Tapestrel and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" build
mkdir -p "$root/build"
"$root/scripts/build.sh" "$root/build/release" -DTAPESTREL_BUILD_TESTS=OFF -DTAPESTREL_BUILD_BENCH=OFF
exec "$root/build/release/src/tapestrel"
