"""`cellora --report` as a user runs it, from a copy of the program in a
folder of its own that holds a week of log and a month of health rows, with
no battery.

  report_e2e.py command EXE   status, messages, the JSON's numbers, a strict
                              HTML5 parse, and nothing left by a failed write
  report_e2e.py render EXE [--keep PNG]
                              the HTML drawn by headless Chromium; where the
                              charts are, the picture is not blank
"""

import datetime
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time


def fixture(folder, exe):
    os.makedirs(folder)
    program = os.path.join(folder, "cellora")
    shutil.copy2(exe, program)
    today = datetime.date.today()
    rows = ["timestamp,percent,secsleft,power_plugged"]

    def run(day, hour, minutes, p0, p1, plugged):
        start = datetime.datetime.combine(today - datetime.timedelta(days=day),
                                          datetime.time(hour))
        for k in range(minutes + 1):
            t = start + datetime.timedelta(minutes=k)
            p = p0 + (p1 - p0) * k / minutes
            rows.append(f"{t:%Y-%m-%dT%H:%M:%S},{p!r},-1,{plugged}")

    # Six days of a morning on battery (12 to 32 points) and a charge after it.
    for day in range(6, 0, -1):
        run(day, 8, 120, 95.0, 95.0 - 2 * (day + 5), 0)
        run(day, 11, 60, 95.0 - 2 * (day + 5) + 1, 95.0, 1)
    with open(os.path.join(folder, "battery_log.csv"), "w", newline="") as f:
        f.write("\r\n".join(rows) + "\r\n")
    # The health falls 0.1 points a day over three weeks: a loss of 3.0 a month.
    health = ["date,full_charged_capacity_mwh,designed_capacity_mwh,cycle_count"]
    for back in (21, 14, 7, 2, 0):
        day = today - datetime.timedelta(days=back)
        full = 50000 - 50 * (21 - back)
        cycles = "" if back == 2 else str(300 - back)
        health.append(f"{day:%Y-%m-%d},{full},52000,{cycles}")
    with open(os.path.join(folder, "battery_health.csv"), "w", newline="") as f:
        f.write("\r\n".join(health) + "\r\n")
    return program


def report(program, where, name):
    empty = os.path.join(where, "no-power-supply")
    os.makedirs(empty, exist_ok=True)
    env = dict(os.environ, CELLORA_POWER_SUPPLY=empty)
    env.pop("CELLORA_BATTERY", None)
    return subprocess.run([program, "--report", name], cwd=where, env=env, capture_output=True,
                          text=True, timeout=60)


def check(ok, what):
    if not ok:
        print("FAIL:", what)
        sys.exit(1)


def command(exe, tmp):
    program = fixture(os.path.join(tmp, "program"), exe)
    user = os.path.join(tmp, "user")
    os.makedirs(user)
    for name in ("report.html", "report.json"):
        r = report(program, user, name)
        path = os.path.join(user, name)
        check(r.returncode == 0, f"{name}: status {r.returncode}, {r.stdout!r} {r.stderr!r}")
        check(r.stdout == f"报告已保存: {path}\n", f"{name}: {r.stdout!r}")
        check(r.stderr == "", f"{name}: {r.stderr!r}")

    data = json.load(open(os.path.join(user, "report.json"), encoding="utf-8"))
    check(data["battery"]["detected"] is False, "no battery")
    check(data["battery"]["full_charge_capacity_mwh"] == 48950, "capacity from the log")
    check(abs(data["capacity_history"]["monthly_loss_percent"] - 3.0 * 50000 / 52000) < 1e-9,
          f"monthly loss {data['capacity_history']['monthly_loss_percent']}")
    check(data["battery"]["cycle_count"] == 300, "cycle count")
    used = [d["percent_points"] for d in data["recent_use"]["days"]]
    check([round(u, 9) for u in used] == [22.0, 20.0, 18.0, 16.0, 14.0, 12.0, 0.0], f"use {used}")
    # Speeds 11 down to 6 points an hour: median 8.5.
    check(abs(data["endurance"]["full_charge_hours"] - 100 / 8.5) < 1e-9, "full charge hours")
    stamp = data["generated_at"]
    check(datetime.datetime.fromisoformat(stamp).utcoffset() is not None, stamp)

    import html5lib

    parser = html5lib.HTMLParser(strict=True)
    with open(os.path.join(user, "report.html"), "rb") as f:
        parser.parse(f)
    check(not parser.errors, f"html5lib: {parser.errors}")
    text = open(os.path.join(user, "report.html"), encoding="utf-8").read()
    check("未检测到电池" in text, "no battery said")

    # A path under a plain file cannot be written: status 1, the reason, and
    # nothing new anywhere.
    open(os.path.join(user, "plain.txt"), "w").close()
    before = sorted(os.listdir(user))
    r = report(program, user, os.path.join("plain.txt", "report.html"))
    check(r.returncode == 1, f"blocked: status {r.returncode}")
    check(r.stdout == "", f"blocked: {r.stdout!r}")
    check(r.stderr.startswith("无法写入报告: ") and len(r.stderr) > len("无法写入报告: \n"),
          f"blocked: {r.stderr!r}")
    check(sorted(os.listdir(user)) == before, "blocked: a file was left")
    # A folder that does not exist neither.
    r = report(program, user, os.path.join("missing", "report.html"))
    check(r.returncode == 1 and r.stderr.startswith("无法写入报告: "), f"missing: {r.stderr!r}")
    check(sorted(os.listdir(user)) == before, "missing: a file was left")


def render(exe, tmp, keep):
    program = fixture(os.path.join(tmp, "program"), exe)
    user = os.path.join(tmp, "user")
    os.makedirs(user)
    r = report(program, user, "report.html")
    check(r.returncode == 0, r.stderr)
    png = os.path.join(tmp, "report.png")
    chromium = shutil.which("chromium") or "/usr/bin/chromium"
    subprocess.run([chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                    "--no-first-run", "--disable-background-networking",
                    "--disable-component-update", "--disable-sync",
                    f"--user-data-dir={os.path.join(tmp, 'chromium')}", "--hide-scrollbars",
                    f"--screenshot={png}", "--window-size=800,2400",
                    "file://" + os.path.join(user, "report.html")],
                   capture_output=True, timeout=120, check=True)
    from PIL import Image

    image = Image.open(png).convert("RGB")
    pixels = image.load()
    width, height = image.size

    def near(c, want):
        return all(abs(a - b) <= 40 for a, b in zip(c, want))

    counts = {"full-charge line": 0, "use bars": 0}
    colours = {"full-charge line": (0x00, 0x78, 0xd4), "use bars": (0xdc, 0x35, 0x45)}
    for y in range(0, height, 2):
        for x in range(0, width, 2):
            c = pixels[x, y]
            for name, want in colours.items():
                if near(c, want):
                    counts[name] += 1
    # The line is two pixels wide over most of the chart; the bars cover far more.
    check(counts["full-charge line"] > 150, f"capacity chart blank: {counts}")
    check(counts["use bars"] > 1500, f"use chart blank: {counts}")
    if keep:
        shutil.copy2(png, keep)


def main():
    # The fixture's days count back from today, and so do the program's: keep
    # midnight from falling between the two.
    now = datetime.datetime.now()
    if now.hour == 23 and now.minute >= 58:
        time.sleep((60 - now.minute) * 60 - now.second + 1)
    mode, exe = sys.argv[1], os.path.abspath(sys.argv[2])
    keep = sys.argv[4] if len(sys.argv) > 4 and sys.argv[3] == "--keep" else None
    with tempfile.TemporaryDirectory(prefix="cellora-report-") as tmp:
        if mode == "command":
            command(exe, tmp)
        else:
            render(exe, tmp, keep)
    print("ok")


if __name__ == "__main__":
    main()
