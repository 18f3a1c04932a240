#!/usr/bin/env bash
# JPEG → "Tapestrel.bmp": the program's own path (tapestrel_bench_apply) against libjpeg-turbo's `djpeg -bmp` on
# the same photo-like file, whole processes, in one hyperfine run per size; then peak memory (/usr/bin/time -v)
# against the same program started with no picture. Prints medians and ratios.
#
#   bench/wallpaper/run.sh [BUILD_DIR] [RUNS]      (BUILD_DIR defaults to ./build, built if need be)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-15}
"$root/scripts/install-deps.sh" build bench-wallpaper
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target tapestrel_bench_apply tapestrel_bench_photo >/dev/null
apply=$build/bench/wallpaper/tapestrel_bench_apply
photo=$build/bench/wallpaper/tapestrel_bench_photo

work=$(mktemp -d "${TMPDIR:-/tmp}/tapestrel-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/out"

peak_kib() { # the median of three peak resident sizes, in KiB
    for _ in 1 2 3; do
        /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'
    done | sort -n | sed -n 2p
}
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

baseline=$(peak_kib "$apply" --none "$work/out")
declare -A goal=([3840x2160]=0.8 [7680x4320]=0.7)
rows=()
for size in 1920x1080 3840x2160 7680x4320; do
    jpeg=$work/photo-$size.jpg
    "$photo" "${size%x*}" "${size#*x}" "$jpeg"
    hyperfine -N --style none -w 3 -r "$runs" --export-json "$work/$size.json" \
        -n tapestrel "$apply $jpeg $work/out" \
        -n djpeg "djpeg -bmp -outfile $work/out/djpeg.bmp $jpeg" >/dev/null
    # Same pixels, or the race means nothing (the headers differ only in fields djpeg leaves at zero).
    cmp -s <(tail -c +55 "$work/out/Tapestrel.bmp") <(tail -c +55 "$work/out/djpeg.bmp") ||
        { echo "the bitmaps of $size differ from djpeg's" >&2; exit 1; }
    ours=$(jq '.results[] | select(.command == "tapestrel") | .median * 1000' "$work/$size.json")
    theirs=$(jq '.results[] | select(.command == "djpeg") | .median * 1000' "$work/$size.json")
    ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')
    ourPeak=$(peak_kib "$apply" "$jpeg" "$work/out")
    djpegPeak=$(peak_kib djpeg -bmp -outfile "$work/out/djpeg.bmp" "$jpeg")
    verdict=
    if [ -n "${goal[$size]:-}" ]; then
        verdict=$(awk -v r="$ratio" -v g="${goal[$size]}" 'BEGIN { print (r <= g ? "met" : "MISSED") " (≤ " g "×)" }')
    fi
    rows+=("$(printf '%-10s %7.1f MiB %9.1f ms %9.1f ms %6s×  %-12s %8s MiB %8s MiB %8s MiB' "$size" \
        "$(mib $(( $(stat -c %s "$jpeg") / 1024 )))" "$ours" "$theirs" "$ratio" "$verdict" \
        "$(mib "$ourPeak")" "+$(mib $((ourPeak - baseline)))" "$(mib "$djpegPeak")")")
done

echo "JPEG → Tapestrel.bmp, whole process, median of $runs runs (hyperfine), peak RSS (median of 3, /usr/bin/time -v)"
echo "baseline peak (tapestrel_bench_apply --none): $(mib "$baseline") MiB"
printf '%-10s %11s %12s %12s %7s  %-12s %12s %12s %12s\n' size JPEG tapestrel djpeg ratio goal "peak" \
    "over base" "djpeg peak"
printf '%s\n' "${rows[@]}"
echo "memory goal: ≤ 16 MiB over the baseline"
