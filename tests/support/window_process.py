"""What the window tests share, whichever toolkit draws the window: running the program
with its output in a log, waiting for what takes a moment, reporting each check, the
window's places (from its control table, in twips), reading a screenshot of the panel and
typing the worked example with xdotool.

The X11 test (tests/x11) and korvel.exe's under wine (tests/windows) import it as
window_process: CTest puts this folder on their PYTHONPATH.
"""

import os
import subprocess
import time

SCREEN = (1280, 1024)
CLIENT = (479, 224)  # 7185 x 3360 twips at 15 twips per pixel
TWIPS_PER_PIXEL = 15


def px(twips):
    return (twips + TWIPS_PER_PIXEL // 2) // TWIPS_PER_PIXEL


# Places in the client area, from the window's control table (twips).
PANEL = (px(3600), px(120), px(3375), px(2655))  # Picture1, border included
PANEL_BORDER = 2
COMMAND1 = (px(4440), px(2880), px(1095), px(375))
COMMAND2 = (px(5640), px(2880), px(1095), px(375))
# The six fields with the worked example's texts, top of the window down.
WORKED_EXAMPLE = [
    ((px(1920), px(240), px(1335), px(300)), "800"),  # Combo2, belt width
    ((px(1920), px(670), px(1335), px(300)), "1.6"),  # Combo1, belt speed
    ((px(1920), px(1080), px(1335), px(300)), "500"),  # Combo3, drum diameter
    ((px(1920), px(1440), px(1335), px(350)), "50000"),  # Text1, length
    ((px(1920), px(1850), px(1335), px(350)), "200"),  # Text2, capacity
    ((px(1920), px(2260), px(1335), px(350)), "5000"),  # Text3, lift
]

# How long to wait for something that takes a moment; the sanitizer build is much slower.
WAIT = float(os.environ.get("KORVEL_X11_WAIT", "60"))

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def run(*command, check_status=True):
    result = subprocess.run(command, capture_output=True, text=True, timeout=WAIT)
    if check_status and result.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} failed ({result.returncode}): {result.stderr}")
    return result.stdout


def poll(probe, what, timeout=WAIT, interval=0.05):
    """Calls probe until it returns something true; returns that, or raises after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        found = probe()
        if found:
            return found
        if time.monotonic() > deadline:
            raise TimeoutError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


class WindowProcess:
    """One run of a program that opens a window, its output in a log file. A test ends it
    the way a user does and checks that it ended (wait_for_exit); close kills what is left."""

    name = "the program"  # as the checks call it

    def __init__(self, command, log_path, environment=None):
        self.log_path = log_path
        self.log = open(log_path, "w")
        self.process = subprocess.Popen(command, stdout=self.log, stderr=subprocess.STDOUT,
                                        env=environment)

    def wait_for_exit(self, how):
        try:
            status = self.process.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            check(False, f"{how} ends {self.name}")
            return
        check(status == 0, f"{how} ends {self.name} with exit status 0 (got {status})")

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()


def read_ppm(data):
    """Width, height and RGB bytes of a binary PPM (P6, 8 bits per sample)."""
    tokens = []
    position = 0
    while len(tokens) < 4:
        while data[position:position + 1].isspace():
            position += 1
        if data[position:position + 1] == b"#":
            position = data.index(b"\n", position)
            continue
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        tokens.append(data[position:end])
        position = end
    position += 1  # the single blank after the maximum value
    if tokens[0] != b"P6" or int(tokens[3]) != 255:
        raise ValueError(f"not an 8-bit P6 picture: {tokens}")
    width, height = int(tokens[1]), int(tokens[2])
    pixels = data[position:position + 3 * width * height]
    if len(pixels) != 3 * width * height:
        raise ValueError("short picture")
    return width, height, pixels


class Picture:
    def __init__(self, data):
        self.width, self.height, self.pixels = read_ppm(data)

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return self.pixels[i], self.pixels[i + 1], self.pixels[i + 2]


def is_ground(rgb):
    return rgb == (0, 255, 0)


def is_ink(rgb):
    # Red text, anti-aliased against the green: the red channel leads and little green is left.
    r, g, b = rgb
    return r >= 160 and g <= 110 and b <= 90


def panel_inner(picture):
    """The panel's inner area: rows of booleans (ink) and the share of pure ground pixels."""
    left, top, width, height = PANEL
    x0, y0 = left + PANEL_BORDER, top + PANEL_BORDER
    x1, y1 = left + width - PANEL_BORDER, top + height - PANEL_BORDER
    ground = 0
    ink_rows = []
    for y in range(y0, y1):
        row_ink = False
        for x in range(x0, x1):
            rgb = picture.at(x, y)
            ground += is_ground(rgb)
            row_ink = row_ink or is_ink(rgb)
        ink_rows.append(row_ink)
    return ink_rows, ground / ((x1 - x0) * (y1 - y0))


def ink_bands(ink_rows):
    """Runs of rows with ink, as (first row, row after the last)."""
    bands = []
    start = None
    for y, ink in enumerate(ink_rows + [False]):
        if ink and start is None:
            start = y
        elif not ink and start is not None:
            bands.append((start, y))
            start = None
    return bands


def type_worked_example(window):
    """The worked example, typed from Text1 along the Tab order, Combo3 reached last."""
    def type_text(text):
        run("xdotool", "type", "--delay", "20", text)

    def tab(times=1):
        run("xdotool", "key", "--delay", "20", *["Tab"] * times)

    type_text("50000")  # Text1, where the focus starts
    tab()
    type_text("800")  # Combo2
    tab()
    type_text("1.6")  # Combo1
    tab()
    type_text("200")  # Text2
    tab()
    type_text("5000")  # Text3
    tab(4)  # Command1, Command2, Picture1, then Combo3
    type_text("500")  # Combo3
