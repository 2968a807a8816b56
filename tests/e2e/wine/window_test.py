"""The window program under wine on a private X server, as a new user meets
it: started from a fresh folder, it shows its main window at its size and
saves that the first run is over; the window's close button hides it while
the program goes on (close-to-tray is on, and Windows always has a tray).
Started again with close-to-tray turned off, the close button ends it with
status 0.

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


def read_config(config):
    try:
        with open(config, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def first_run_saved(config):
    settings = read_config(config)
    return settings is not None and settings.get("first_run") is False


class Run:
    """One start of the program in `program`, from the folder `elsewhere`."""

    def __init__(self, wine_run, exe, elsewhere, env, display, output):
        self.display = display
        self.output = output
        self.child = subprocess.Popen([wine_run, exe], cwd=elsewhere, env=env,
                                      stdin=subprocess.DEVNULL, stdout=output,
                                      stderr=subprocess.STDOUT)

    def main_window(self, deadline):
        """("window", id) once its main window shows, ("ended", status) if it
        ends first, None at the deadline."""
        def probe():
            if self.child.poll() is not None:
                return ("ended", self.child.returncode)
            for window, width, height in self.display.top_level_windows(self.child.pid):
                if (width, height) == EXPECTED_SIZE:
                    return ("window", window)
            return None
        return self.display.wait_until(probe, deadline)

    def stop(self):
        if self.child.poll() is None:
            self.child.kill()
            self.child.wait()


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
    program_exe = os.path.join(program, os.path.basename(exe))
    config = os.path.join(program, "config.json")

    env = {k: v for k, v in os.environ.items() if not k.startswith("CELLORA_")}
    env.update(CELLORA_BATTERY="sim", CELLORA_SIM_SEED="3",
               CELLORA_WINEPREFIX=os.environ["CELLORA_WINEPREFIX"])
    display = x11.Display(os.environ["DISPLAY"])
    output = open(os.path.join(work, "output.txt"), "wb")
    runs = []
    try:
        # The first start: a new user's.
        first = Run(wine_run, program_exe, elsewhere, env, display, output)
        runs.append(first)
        deadline = time.monotonic() + START_SECONDS
        found = first.main_window(deadline)
        if not found or found[0] != "window":
            seen = display.top_level_windows(first.child.pid)
            failures.append(f"no {EXPECTED_SIZE[0]} x {EXPECTED_SIZE[1]} window within "
                            f"{START_SECONDS} s (process: {found}; its windows: {seen})")
        if not display.wait_until(lambda: first_run_saved(config), deadline):
            failures.append(f'{config} does not hold "first_run": false')
        os.makedirs(os.path.dirname(screenshot), exist_ok=True)
        display.grab_screen().save(screenshot)
        print(f"screenshot: {screenshot}")
        if found and found[0] == "window":
            window = found[1]
            if not display.request_close(window):
                failures.append("WM_DELETE_WINDOW could not be sent")
            hidden = display.wait_until(
                lambda: first.child.poll() is not None or all(
                    w != window for w, _, _ in display.top_level_windows(first.child.pid)),
                time.monotonic() + EXIT_SECONDS)
            if first.child.poll() is not None:
                failures.append(f"ended with {first.child.returncode} on the close request "
                                "with close-to-tray on; expected to go on in the tray")
            elif not hidden:
                failures.append(f"the window still shows {EXIT_SECONDS} s after the close request")
        first.stop()

        # Close-to-tray off: the close button ends the program.
        settings = read_config(config) or {}
        settings["close_to_tray"] = False
        with open(config, "w", encoding="utf-8") as f:
            json.dump(settings, f)
        second = Run(wine_run, program_exe, elsewhere, env, display, output)
        runs.append(second)
        found = second.main_window(time.monotonic() + START_SECONDS)
        if not found or found[0] != "window":
            failures.append(f"the second start showed no window (process: {found})")
        else:
            if not display.request_close(found[1]):
                failures.append("WM_DELETE_WINDOW could not be sent")
            try:
                status = second.child.wait(timeout=EXIT_SECONDS)
                if status != 0:
                    failures.append(f"exit status {status} after the close request, expected 0")
            except subprocess.TimeoutExpired:
                failures.append(f"still running {EXIT_SECONDS} s after the close request")
        if os.path.exists(os.path.join(elsewhere, "config.json")):
            failures.append("config.json was written in the caller's working directory")
    finally:
        for run in runs:
            run.stop()
        output.close()
        display.close()

    with open(os.path.join(work, "output.txt"), "rb") as f:
        text = f.read().decode("utf-8", "replace")
    for failure in failures:
        print(f"FAILED: {failure}")
    if failures and text:
        print("--- program output:\n" + text)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
