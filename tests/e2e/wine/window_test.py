"""The window program under wine on a private X server, as a new user meets
it: started from a fresh folder, it shows its main window at its size, saves
that the first run is over, and ends with status 0 when the window's close
button is pressed (close-to-tray is on, but there is no tray to hide in).

window_test.py WINE_RUN CELLORA_EXE WORK_DIR SCREENSHOT_PNG
Needs DISPLAY (scripts/test-windows runs every test under one Xvfb) and
CELLORA_WINEPREFIX.
"""
import json
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import x11  # noqa: E402

# (s(620) - 2) x (s(600) - 2) at 96 dpi, which wine reports unless told otherwise.
EXPECTED_SIZE = (618, 598)
START_SECONDS = 180  # wine and the first paint on a busy machine
EXIT_SECONDS = 60


def first_run_saved(config):
    try:
        with open(config, encoding="utf-8") as f:
            return json.load(f).get("first_run") is False
    except (OSError, ValueError):
        return False


def main():
    wine_run, exe, work, screenshot = sys.argv[1:5]
    failures = []
    shutil.rmtree(work, ignore_errors=True)
    program = os.path.join(work, "program")
    elsewhere = os.path.join(work, "elsewhere")
    os.makedirs(program)
    os.makedirs(elsewhere)
    shutil.copy(exe, program)
    icon = os.path.join(os.path.dirname(exe), "icon.png")
    if os.path.exists(icon):
        shutil.copy(icon, program)

    env = {k: v for k, v in os.environ.items() if not k.startswith("CELLORA_")}
    env.update(CELLORA_BATTERY="sim", CELLORA_SIM_SEED="3",
               CELLORA_WINEPREFIX=os.environ["CELLORA_WINEPREFIX"])
    display = x11.Display(os.environ["DISPLAY"])
    log = open(os.path.join(work, "output.txt"), "wb")
    child = subprocess.Popen([wine_run, os.path.join(program, os.path.basename(exe))],
                             cwd=elsewhere, env=env, stdin=subprocess.DEVNULL,
                             stdout=log, stderr=subprocess.STDOUT)
    try:
        deadline = time.monotonic() + START_SECONDS

        def main_window():
            if child.poll() is not None:
                return ("ended", child.returncode)
            for window, width, height in display.top_level_windows(child.pid):
                if (width, height) == EXPECTED_SIZE:
                    return ("window", window)
            return None

        found = display.wait_until(main_window, deadline)
        if not found or found[0] != "window":
            seen = display.top_level_windows(child.pid)
            failures.append(f"no {EXPECTED_SIZE[0]} x {EXPECTED_SIZE[1]} window within "
                            f"{START_SECONDS} s (process: {found}; its windows: {seen})")
        config = os.path.join(program, "config.json")
        if not display.wait_until(lambda: first_run_saved(config), deadline):
            failures.append(f'{config} does not hold "first_run": false')

        os.makedirs(os.path.dirname(screenshot), exist_ok=True)
        display.grab_screen().save(screenshot)
        print(f"screenshot: {screenshot}")

        if found and found[0] == "window":
            if not display.request_close(found[1]):
                failures.append("WM_DELETE_WINDOW could not be sent")
            try:
                status = child.wait(timeout=EXIT_SECONDS)
                if status != 0:
                    failures.append(f"exit status {status} after the close request, expected 0")
            except subprocess.TimeoutExpired:
                failures.append(f"still running {EXIT_SECONDS} s after the close request")
        if os.path.exists(os.path.join(elsewhere, "config.json")):
            failures.append("config.json was written in the caller's working directory")
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
        log.close()
        display.close()

    with open(os.path.join(work, "output.txt"), "rb") as f:
        output = f.read().decode("utf-8", "replace")
    for failure in failures:
        print(f"FAILED: {failure}")
    if failures and output:
        print("--- program output:\n" + output)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
