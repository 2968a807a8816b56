#!/usr/bin/env bash
# The one-year log (about 18.7 million rows, 850 MB) loaded by our loader and
# by a straightforward scripting loader, side by side, with the ratio. Then
# damaged files of 200 MB beside a clean one of that size: damage must cost
# no more than clean rows, in time and in memory.
# usage: bench/log_load.sh [DAYS]   (default 365; the logs are cached in build/bench)
set -euo pipefail
cd "$(dirname "$0")/.."
days=${1:-365}
log=build/bench/log-${days}d.csv
cmake --preset bench >/dev/null
cmake --build --preset bench --target bench_log_load gen_log >/dev/null
if [ ! -f "$log" ]; then
  echo "generating a ${days}-day log ..."
  build/bench/bench/gen_log "$log.part" "$days" && mv "$log.part" "$log"
fi
cat "$log" >/dev/null # both loaders start from the page cache

ours=$(build/bench/bench/bench_log_load --log="$log" --benchmark_format=json)
ref=$(python3 bench/ref_load.py "$log")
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

# 200 MB each: clean rows; clean rows around 100 MB of NUL bytes without a
# line break (what a power cut can leave); and nothing but NUL bytes.
python3 - "$log" build/bench <<'PY'
import os, sys
log, out = sys.argv[1], sys.argv[2]
size = 200_000_000
with open(log, "rb") as f:
    rows = f.read(size)
rows = rows[: rows.rfind(b"\n") + 1]
def write(name, data):
    path = os.path.join(out, name)
    if not os.path.exists(path):
        with open(path + ".part", "wb") as f:
            f.write(data)
        os.rename(path + ".part", path)
quarter = rows.rfind(b"\n", 0, size // 4) + 1
tail = rows.find(b"\n", len(rows) - size // 4) + 1
write("clean-200MB.csv", rows)
write("damaged-200MB.csv", rows[:quarter] + b"\0" * (size // 2) + b"\r\n" + rows[tail:])
write("nul-200MB.csv", b"\0" * size)
PY
printf '\n%-18s %9s %9s %10s %14s\n' file "mean s" "first s" rows "peak RSS +MB"
declare -A mean
for name in clean damaged nul; do
  f=build/bench/$name-200MB.csv
  cat "$f" >/dev/null
  out=$(build/bench/bench/bench_log_load --log="$f" --benchmark_format=json)
  mean[$name]=$(python3 - "$out" "$name" <<'PY'
import json, sys
b = json.loads(sys.argv[1])["benchmarks"][0]
print(f"{sys.argv[2] + '-200MB':18s} {b['real_time'] / 1000:9.3f} {b['first_load_s']:9.3f}"
      f" {int(b['rows']):10d} {b['peak_rss_growth_MB']:14.0f}", file=sys.stderr)
print(b["real_time"])
PY
)
done
python3 -c "import sys; print(f'damaged / clean    {float(sys.argv[1]) / float(sys.argv[2]):9.2f} x')" \
  "${mean[damaged]}" "${mean[clean]}"
