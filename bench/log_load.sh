#!/usr/bin/env bash
# The one-year log (about 18.7 million rows, 850 MB) loaded by our loader and
# by a straightforward scripting loader, side by side, with the ratio.
# usage: bench/log_load.sh [DAYS]   (default 365; the log is cached in build/bench)
set -euo pipefail
cd "$(dirname "$0")/.."
days=${1:-365}
shared=${CELLORA_SHARED:-../shared}
log=build/bench/log-${days}d.csv
cmake --preset bench >/dev/null
cmake --build --preset bench --target bench_log_load >/dev/null
if [ ! -f "$log" ]; then
  echo "generating a ${days}-day log ..."
  python3 "$shared/bench/gen_log.py" "$log.part" "$days" && mv "$log.part" "$log"
fi
cat "$log" >/dev/null # both loaders start from the page cache

ours=$(build/bench/bench/bench_log_load --log="$log" --benchmark_format=json)
ref=$(python3 "$shared/bench/ref_load.py" "$log")
python3 - "$ours" "$ref" <<'PY'
import json, re, sys
b = json.loads(sys.argv[1])["benchmarks"][0]
ref = dict(kv.split("=") for kv in sys.argv[2].split())
ours_s = b["real_time"] / 1000.0
print(f"rows                 {int(b['rows'])}  ({b['file_MB']:.0f} MB)")
print(f"reference loader     {float(ref['load_s']):8.2f} s   peak RSS {ref['maxrss_mb']} MB")
print(f"cellora loader       {ours_s:8.3f} s   mean of {b['iterations']} loads; the first {b['first_load_s']:.3f} s")
print(f"cellora memory       series {b['series_bytes_per_sample']:.1f} B/sample,"
      f" peak RSS growth of the first load {b['peak_rss_growth_bytes_per_sample']:.1f} B/sample")
print(f"speed-up             {float(ref['load_s']) / ours_s:8.1f} x")
PY
