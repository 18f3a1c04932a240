#!/usr/bin/env python3
"""Times programs by turns (one run of each, round after round), so a machine that slows down or speeds up during
the measurement weighs on every program alike; prints each program's median and its ratio to the first.
    interleaved.py ROUNDS WARMUP NAME=COMMAND...   (COMMAND is split on spaces; no shell)"""
import statistics
import subprocess
import sys
import time

rounds, warmup = int(sys.argv[1]), int(sys.argv[2])
programs = [arg.split("=", 1) for arg in sys.argv[3:]]
times = {name: [] for name, _ in programs}
for turn in range(warmup + rounds):
    for name, command in programs:
        started = time.perf_counter()
        subprocess.run(command.split(" "), check=True, stdout=subprocess.DEVNULL)
        if turn >= warmup:
            times[name].append(time.perf_counter() - started)
reference = statistics.median(times[programs[0][0]])
for name, _ in programs:
    median = statistics.median(times[name])
    spread = statistics.quantiles(times[name], n=4)
    print(f"{name}: median {median * 1000:.1f} ms (quartiles {spread[0] * 1000:.1f}-{spread[2] * 1000:.1f}), "
          f"{median / reference:.2f}x {programs[0][0]}")
