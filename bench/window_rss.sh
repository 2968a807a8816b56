#!/usr/bin/env bash
# Resident memory of the window mode after start: a one-year log of each kind
# that bench/gen_log.cpp makes (a fresh fractional percent every second; the
# integer capacity a Linux laptop logs; the remaining ÷ full ratio a Windows
# laptop logs), and an empty log. Each run is a
# copy of the program in a fresh folder with a copy of the log, on a private
# X server with a tray host, the simulated battery; "after start" is once the
# first sampling run has appended its line, plus SETTLE seconds.
#
# usage: bench/window_rss.sh [BASE_PROGRAM]
#   BASE_PROGRAM: another build's cellora (for instance main's), measured on
#   the same logs side by side, with the ratio.
# The program is the bench-ui preset's; CELLORA_BENCH_UI_BUILD=DIR uses an
# already configured folder instead (it must have CELLORA_WITH_QT=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:-}
settle=${SETTLE:-5}
build=${CELLORA_BENCH_UI_BUILD:-}
if [ -z "$build" ]; then
    build=build/bench-ui
    cmake --preset bench-ui >/dev/null
fi
cmake --build "$build" --target cellora gen_log -j2 >/dev/null

mkdir -p build/bench
for kind in walk linux windows; do
    log=build/bench/log-365d-$kind.csv
    if [ ! -f "$log" ]; then
        echo "generating $log ..."
        "$build/bench/gen_log" "$log.part" 365 --kind=$kind && mv "$log.part" "$log"
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/measure.sh" <<'SH'
#!/usr/bin/env bash
# Runs inside the tray host's X session: one program, one log.
set -euo pipefail
dir=$1 settle=$2
export CELLORA_BATTERY=sim
log="$dir/battery_log.csv"
size0=$(stat -c %s "$log" 2>/dev/null || echo 0)
"$dir/cellora" >"$dir/out.txt" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
start=$(date +%s.%N)
# The first sampling run appends a line once the log has loaded.
for _ in $(seq 1 1800); do
    size=$(stat -c %s "$log" 2>/dev/null || echo 0)
    if [ "$size" -gt "$size0" ]; then break; fi
    if ! kill -0 "$pid" 2>/dev/null; then cat "$dir/out.txt" >&2; exit 1; fi
    sleep 0.1
done
ready=$(date +%s.%N)
sleep "$settle"
kib() { awk -v k="$1:" '$1 == k { print $2 }' "/proc/$pid/status"; }
# Resident KiB by what a mapping holds: Qt's libraries, other libraries,
# fonts, the program itself, and anonymous memory (the heap of Qt and ours).
groups=$(awk -v exe="$dir/cellora" '
    /^[0-9a-f]+-[0-9a-f]+ / { name = (NF >= 6) ? $6 : "" }
    /^Rss:/ {
        g = "anonymous"
        if (name ~ /libQt6/) g = "qt"
        else if (name ~ /\.(ttf|ttc|otf)$/) g = "fonts"
        else if (name == exe || name ~ /\/cellora-window\.so$/) g = "program"
        else if (name ~ /\.so/) g = "libraries"
        else if (name ~ /^\//) g = "other_files"
        kb[g] += $2
    }
    END { printf "%d %d %d %d %d %d", kb["qt"], kb["libraries"], kb["fonts"], kb["program"], kb["other_files"], kb["anonymous"] }
' "/proc/$pid/smaps")
echo "$(kib VmRSS) $(kib VmHWM) $(kib RssAnon) $(kib RssFile) $groups $start $ready"
SH
chmod +x "$work/measure.sh"

run() { # program log -> figures
    local dir="$work/run"
    rm -rf "$dir"
    mkdir "$dir"
    cp "$1" "$dir/cellora"
    if [ -f "$(dirname "$1")/icon.png" ]; then cp "$(dirname "$1")/icon.png" "$dir/"; fi
    # The window mode that the Linux program loads from beside itself.
    if [ -f "$(dirname "$1")/cellora-window.so" ]; then cp "$(dirname "$1")/cellora-window.so" "$dir/"; fi
    if [ -n "$2" ]; then cp --reflink=auto "$2" "$dir/battery_log.csv"; fi
    cat "$dir/battery_log.csv" >/dev/null 2>&1 || true # start from the page cache
    tests/tray/with_tray_host.sh "$work/measure.sh" "$dir" "$settle"
}

printf '%-22s %-8s %9s %9s %9s %9s  %s\n' log program "VmRSS MB" "VmHWM MB" "anon MB" "file MB" \
    "resident MB by kind: Qt libraries, fonts, program, anonymous; load s"
for entry in "empty:" "year, walk:build/bench/log-365d-walk.csv" "year, linux:build/bench/log-365d-linux.csv" \
    "year, windows:build/bench/log-365d-windows.csv"; do
    name=${entry%%:*} log=${entry#*:}
    ours=$(run "$build/cellora" "$log")
    programs=("ours:$ours")
    if [ -n "$base" ]; then programs+=("base:$(run "$base" "$log")"); fi
    for p in "${programs[@]}"; do
        python3 - "$name" "${p%%:*}" ${p#*:} <<'PY'
import sys
name, who = sys.argv[1], sys.argv[2]
rss, hwm, anon, file, qt, libs, fonts, prog, other, anonmap, start, ready = map(float, sys.argv[3:])
mb = lambda k: k / 1024
print(f"{name:22} {who:8} {mb(rss):9.1f} {mb(hwm):9.1f} {mb(anon):9.1f} {mb(file):9.1f}  "
      f"Qt {mb(qt):.1f}, other libraries {mb(libs):.1f}, fonts {mb(fonts):.1f}, "
      f"program {mb(prog):.1f}, anonymous {mb(anonmap):.1f}; {ready - start:.1f} s")
PY
    done
    if [ -n "$base" ]; then
        python3 - "$ours" "${programs[1]#*:}" <<'PY'
import sys
ours, base = (float(a.split()[0]) for a in sys.argv[1:])
print(f"{'':22} ratio    {ours / base:9.2f}  (VmRSS ours / base)")
PY
    fi
done
