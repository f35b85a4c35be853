#!/usr/bin/env python3
"""Median ratio of two benchmarks' repetitions in a Google Benchmark JSON report.
usage: bench_pair.py REPORT CASE BASE"""
import json
import statistics
import sys

report, case_name, base_name = sys.argv[1:4]
runs = json.load(open(report))["benchmarks"]


def times(name):
    found = [r for r in runs if r.get("run_name", r["name"]) == name and r.get("run_type") == "iteration"]
    if not found:
        sys.exit(f"no repetitions of {name} in the report")
    return [r["real_time"] for r in sorted(found, key=lambda r: r.get("repetition_index", 0))], found[0]["time_unit"]


case, unit = times(case_name)
base, base_unit = times(base_name)
if unit != base_unit:
    sys.exit(f"time units differ: {unit} and {base_unit}")
ratios = sorted(c / b for c, b in zip(case, base))
print(f"{case_name}: median {statistics.median(case):.4g} {unit} ({min(case):.4g} .. {max(case):.4g})")
print(f"{base_name}: median {statistics.median(base):.4g} {unit} ({min(base):.4g} .. {max(base):.4g})")
print(f"ratio {case_name} / {base_name}: median {statistics.median(ratios):.3f} "
      f"(spread {ratios[0]:.3f} .. {ratios[-1]:.3f}, {len(ratios)} pairs)")
