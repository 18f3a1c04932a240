#!/usr/bin/env bash
# A 4K PNG → "Tapestrel.bmp": the program's own path (tapestrel_bench_apply) against ImageMagick's `convert` writing
# the same 24-bit bitmap (transparent parts laid on black), whole processes, in one hyperfine run per picture; then
# peak memory (/usr/bin/time -v) against the same program started with no picture. Prints medians and ratios.
#
#   bench/pictures/run.sh [BUILD_DIR] [RUNS]      (BUILD_DIR defaults to ./build, built if need be)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-10}
"$root/scripts/install-deps.sh" build bench-wallpaper
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target tapestrel_bench_apply tapestrel_bench_photo tapestrel_bench_png >/dev/null
apply=$build/bench/wallpaper/tapestrel_bench_apply
photo=$build/bench/wallpaper/tapestrel_bench_photo
png=$build/bench/pictures/tapestrel_bench_png
# Another `convert` may come first on PATH; the benchmark races Debian's ImageMagick.
convert=/usr/bin/convert

work=$(mktemp -d "${TMPDIR:-/tmp}/tapestrel-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/out"

peak_kib() { # the median of three peak resident sizes, in KiB
    for _ in 1 2 3; do
        /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'
    done | sort -n | sed -n 2p
}
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

# The largest difference of one byte between the pixel rows of two bitmaps with 54-byte headers; -1 when their sizes
# differ.
largest_difference() {
    python3 -c 'import sys
a, b = (open(p, "rb").read()[54:] for p in sys.argv[1:3])
print(-1 if len(a) != len(b) else max((abs(x - y) for x, y in zip(a, b)), default=0))' "$1" "$2"
}

QT_QPA_PLATFORM=offscreen "$photo" 3840 2160 "$work/photo.jpg" >/dev/null
QT_QPA_PLATFORM=offscreen "$png" "$work/photo.jpg" "$work/opaque.png"
QT_QPA_PLATFORM=offscreen "$png" "$work/photo.jpg" "$work/alpha.png" --alpha
baseline=$(peak_kib "$apply" --none "$work/out")
rows=()
for kind in opaque alpha; do
    in=$work/$kind.png
    magick=("$convert" "$in" -background black -alpha remove -alpha off -type TrueColor "BMP3:$work/out/convert.bmp")
    hyperfine -N --style none -w 2 -r "$runs" --export-json "$work/$kind.json" \
        -n tapestrel "$apply $in $work/out" \
        -n convert "${magick[*]}" >/dev/null
    # Same pixels, or the race means nothing; laying a colour on black may round one step apart.
    difference=$(largest_difference "$work/out/Tapestrel.bmp" "$work/out/convert.bmp")
    if [ "$difference" -lt 0 ] || [ "$difference" -gt 1 ]; then
        echo "the bitmaps of the $kind PNG differ from convert's (by up to $difference)" >&2
        exit 1
    fi
    ours=$(jq '.results[] | select(.command == "tapestrel") | .median * 1000' "$work/$kind.json")
    theirs=$(jq '.results[] | select(.command == "convert") | .median * 1000' "$work/$kind.json")
    ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')
    ourPeak=$(peak_kib "$apply" "$in" "$work/out")
    theirPeak=$(peak_kib "${magick[@]}")
    rows+=("$(printf '%-7s %7.1f MiB %9.1f ms %9.1f ms %6s×  %8s MiB %8s MiB %8s MiB %6s×' "$kind" \
        "$(mib $(( $(stat -c %s "$in") / 1024 )))" "$ours" "$theirs" "$ratio" \
        "$(mib "$ourPeak")" "+$(mib $((ourPeak - baseline)))" "$(mib "$theirPeak")" \
        "$(awk -v a="$ourPeak" -v b="$theirPeak" 'BEGIN { printf "%.2f", a / b }')")")
done

echo "3840 × 2160 PNG → Tapestrel.bmp, whole process, median of $runs runs (hyperfine), peak RSS (median of 3)"
echo "reference: $($convert -version | sed -n 1p)"
echo "baseline peak (tapestrel_bench_apply --none): $(mib "$baseline") MiB"
printf '%-7s %11s %12s %12s %7s  %12s %12s %12s %7s\n' PNG size tapestrel convert ratio peak "over base" \
    "convert peak" ratio
printf '%s\n' "${rows[@]}"
