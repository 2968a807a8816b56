#!/usr/bin/env python3
"""The baseline our loader is measured against: battery_log.csv loaded the
plain scripting way (csv.DictReader, datetime.fromisoformat, float, three
lists), then the gap threshold from the median of every spacing.

usage: bench/ref_load.py LOG   prints rows=, load_s=, median_cut_s=, maxrss_mb="""
import csv
import datetime
import resource
import statistics
import sys
import time

start = time.perf_counter()
times, percents, states = [], [], []
with open(sys.argv[1], encoding="utf-8", newline="") as log:
    for row in csv.DictReader(log):
        stamp, percent = row.get("timestamp"), row.get("percent")
        if not stamp or percent is None:
            continue
        try:
            when, value = datetime.datetime.fromisoformat(stamp), float(percent)
        except ValueError:
            continue
        try:
            plugged = int(row.get("power_plugged") or "")
        except ValueError:
            plugged = 0
        times.append(when)
        percents.append(value)
        states.append(0 if plugged else 1)
loaded = time.perf_counter()
spacings = [(b - a).total_seconds() for a, b in zip(times, times[1:])]
threshold = max(300.0, 5 * statistics.median(spacings)) if spacings else 300.0
cut = time.perf_counter()
peak_mb = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
print(f"rows={len(times)} load_s={loaded - start:.2f} median_cut_s={cut - loaded:.2f} maxrss_mb={peak_mb:.0f}")
