#!/usr/bin/env bash
# CPU use and resident memory of the running program, empty log, simulated
# battery: the window mode started hidden in the tray (a private X server with
# a tray host) beside the console mode (--cli) as the baseline, both measured
# over the same SECONDS (default 60) after a settling time.
# usage: bench/idle_cpu.sh [SECONDS]
# The build folder is the bench-ui preset's; CELLORA_BENCH_UI_BUILD=DIR uses
# an already configured folder instead (it must have CELLORA_WITH_QT=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
settle=5
build=${CELLORA_BENCH_UI_BUILD:-}
if [ -z "$build" ]; then
    build=build/bench-ui
    cmake --preset bench-ui >/dev/null
fi
cmake --build "$build" --target cellora -j2 >/dev/null

# The program keeps its log and settings beside itself, so each mode runs a
# copy of it in a fresh folder and starts with no log.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for mode in window console; do
    mkdir "$work/$mode"
    cp "$build/cellora" "$work/$mode/"
    if [ -f "$build/icon.png" ]; then cp "$build/icon.png" "$work/$mode/"; fi
    # The window mode that the Linux program loads from beside itself.
    if [ -f "$build/cellora-window.so" ]; then cp "$build/cellora-window.so" "$work/$mode/"; fi
done

cat >"$work/measure.sh" <<'SH'
#!/usr/bin/env bash
# Runs inside the tray host's X session: both modes side by side.
set -euo pipefail
work=$1 seconds=$2 settle=$3
export CELLORA_BATTERY=sim
"$work/window/cellora" --minimized >"$work/window.out" 2>&1 &
window=$!
"$work/console/cellora" --cli >"$work/console.out" 2>&1 &
console=$!
stop() { kill "$window" "$console" 2>/dev/null || true; }
trap stop EXIT
# utime + stime in clock ticks (fields 14 and 15, counted after the name).
ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
kib() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/status"; }
sleep "$settle"
for pid in "$window" "$console"; do
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "a mode ended early:" >&2
        cat "$work/window.out" "$work/console.out" >&2
        exit 1
    fi
done
w0=$(ticks "$window") c0=$(ticks "$console") t0=$(date +%s.%N)
sleep "$seconds"
w1=$(ticks "$window") c1=$(ticks "$console") t1=$(date +%s.%N)
echo "$(getconf CLK_TCK) $t0 $t1 $w0 $w1 $c0 $c1" \
    "$(kib "$window" VmRSS) $(kib "$window" VmHWM)" \
    "$(kib "$console" VmRSS) $(kib "$console" VmHWM)" \
    "$(wc -l <"$work/window/battery_log.csv") $(wc -l <"$work/console/battery_log.csv")"
SH
chmod +x "$work/measure.sh"

figures=$(tests/tray/with_tray_host.sh "$work/measure.sh" "$work" "$seconds" "$settle")
python3 - $figures <<'PY'
import sys
hz, t0, t1, w0, w1, c0, c1, wrss, whwm, crss, chwm, wrows, crows = map(float, sys.argv[1:])
wall = t1 - t0
def share(a, b):
    return 100.0 * (b - a) / hz / wall
w, c = share(w0, w1), share(c0, c1)
print(f"over {wall:.1f} s (resolution {100.0 / hz / wall:.3f} % at {hz:.0f} ticks/s), empty log at start")
print(f"{'':24}{'CPU % of a core':>16}{'VmRSS MB':>10}{'VmHWM MB':>10}{'log rows':>10}")
print(f"{'window, hidden in tray':24}{w:16.3f}{wrss / 1024:10.1f}{whwm / 1024:10.1f}{wrows - 1:10.0f}")
print(f"{'console (--cli)':24}{c:16.3f}{crss / 1024:10.1f}{chwm / 1024:10.1f}{crows - 1:10.0f}")
ratio = f"{w / c:.1f} x" if c > 0 else "console below resolution"
print(f"window / console        CPU {ratio}, RSS {wrss / crss:.1f} x")
PY
