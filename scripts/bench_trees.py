#!/usr/bin/env python3
"""One benchmark in two programs (this tree's and another tree's build), run in
turns: each round runs both once, in random order, each in a process of its own.
Prints the median ratio PROGRAM / BASE_PROGRAM with its spread.
usage: bench_trees.py CASE PROGRAM BASE_PROGRAM REPS"""
import json
import random
import statistics
import subprocess
import sys
import tempfile

case_name, program, base_program, reps = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
pattern = "^" + "".join("\\" + c if c in "[]\\.*^$(){}+?|" else c for c in case_name) + "$"


def run(path):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([path, f"--benchmark_filter={pattern}", "--benchmark_format=json",
                        f"--benchmark_out={out.name}"], check=True, stdout=subprocess.DEVNULL)
        runs = [r for r in json.load(open(out.name))["benchmarks"] if r.get("run_type", "iteration") == "iteration"]
    if not runs:
        sys.exit(f"{path} has no benchmark {case_name}")
    if "error_occurred" in runs[0]:
        sys.exit(f"{path}: {case_name}: {runs[0].get('error_message', 'error')}")
    return runs[0]["real_time"], runs[0]["time_unit"]


times = {program: [], base_program: []}
unit = None
for _ in range(reps):
    order = [program, base_program]
    random.shuffle(order)
    for path in order:
        t, unit = run(path)
        times[path].append(t)
ratios = sorted(c / b for c, b in zip(times[program], times[base_program]))
for label, path in (("this tree", program), ("base tree", base_program)):
    ts = times[path]
    print(f"{case_name} ({label}): median {statistics.median(ts):.4g} {unit} ({min(ts):.4g} .. {max(ts):.4g})")
print(f"ratio this / base: median {statistics.median(ratios):.3f} "
      f"(spread {ratios[0]:.3f} .. {ratios[-1]:.3f}, {len(ratios)} rounds)")
