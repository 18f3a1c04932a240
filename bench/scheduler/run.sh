#!/usr/bin/env bash
# Idle cost of a running scheduler against plain Qt windows, all watched side by side on one private X server.
#
#   bench/scheduler/run.sh [build-folder] [seconds]      (defaults: build, 60)
#
# For each program: context switches of all its threads per second (/proc/PID/task/*/status, voluntary and
# involuntary: each is a wake-up) and CPU time (/proc/PID/task/*/schedstat, nanoseconds) over the whole period,
# and the median of its 10-second windows.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seconds=${2:-60}
target=$build/bench/scheduler/bench_scheduler_idle
[ -x "$target" ] || { echo "run.sh: build $target first (cmake --build $build)" >&2; exit 1; }

if [ -z "${TAPESTREL_BENCH_INSIDE:-}" ]; then
    # A display and a window manager of its own, away from the machine's desktop.
    exec env TAPESTREL_BENCH_INSIDE=1 QT_QPA_PLATFORM=xcb "$root/tests/support/isolate.sh" --wm -- "$here/run.sh" "$build" "$seconds"
fi

modes=(bare timer-1s timer-1ms scheduler)
labels=("bare Qt window, no timer" "bare Qt window, 1 s timer" "bare Qt window, 1 ms timer" "Tapestrel, scheduler running")
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

for mode in "${modes[@]}"; do
    "$target" "$mode" >"$TAPESTREL_TEST_TMP/$mode.out" 2>"$TAPESTREL_TEST_TMP/$mode.err" &
    pids+=($!)
done
for i in "${!modes[@]}"; do
    for ((n = 0; n < 200; n++)); do grep -q ready "$TAPESTREL_TEST_TMP/${modes[i]}.out" && break; sleep 0.05; done
    grep -q ready "$TAPESTREL_TEST_TMP/${modes[i]}.out" || {
        echo "run.sh: ${modes[i]} did not get ready" >&2; cat "$TAPESTREL_TEST_TMP/${modes[i]}.err" >&2; exit 1; }
done
sleep 3 # let start-up settle

# switches PID / cpu PID: summed over every thread the process has now
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^(non)?voluntary_ctxt_switches/ {s += $2} END {print s + 0}'; }
cpu() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f\n", s + 0}'; }

windows=$(( seconds / 10 ))
(( windows >= 1 )) || windows=1
step=$(( seconds / windows ))
declare -A first_sw first_cpu last_sw last_cpu rates
for i in "${!modes[@]}"; do
    first_sw[$i]=$(switches "${pids[i]}"); first_cpu[$i]=$(cpu "${pids[i]}")
    last_sw[$i]=${first_sw[$i]}; rates[$i]=""
done
for ((w = 0; w < windows; w++)); do
    sleep "$step"
    for i in "${!modes[@]}"; do
        now=$(switches "${pids[i]}")
        rates[$i]+="$(awk -v a="${last_sw[$i]}" -v b="$now" -v t="$step" 'BEGIN {printf "%.3f ", (b - a) / t}')"
        last_sw[$i]=$now
    done
done
for i in "${!modes[@]}"; do last_cpu[$i]=$(cpu "${pids[i]}"); done

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
echo "Idle cost over $seconds s (windows of $step s), $(nproc) cores, $(date -u +%Y-%m-%dT%H:%M:%SZ)"
printf '%-32s %14s %16s %14s %12s\n' "program" "wake-ups/s" "median per 10 s" "CPU ms total" "% of a core"
for i in "${!modes[@]}"; do
    total=$(( last_sw[$i] - first_sw[$i] ))
    ns=$(( last_cpu[$i] - first_cpu[$i] ))
    printf '%-32s %14s %16s %14s %12s\n' "${labels[i]}" \
        "$(awk -v s="$total" -v t="$seconds" 'BEGIN {printf "%.3f", s / t}')" \
        "$(echo "${rates[$i]}" | median)" \
        "$(awk -v n="$ns" 'BEGIN {printf "%.2f", n / 1e6}')" \
        "$(awk -v n="$ns" -v t="$seconds" 'BEGIN {printf "%.4f", n / 1e7 / t}')"
done
