#!/usr/bin/env python3
"""The real Korvel window on a real X server, with a real window manager.

Run inside an X display (xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96"). Starts openbox,
then the korvel executable several times, and reads from the outside what only a mapped X11
window shows: its title, size hints, taskbar state, Motif hints, the actions the window
manager allows and its place on the screen. Types the worked example with the keyboard,
clicks the calculate button with the mouse, takes a screenshot of the window and checks the
panel's pixels, fills the fields once more by clicking each one and compares the two panels,
and ends the program by each way a user can: Alt+F4, the close box, the exit button, and
Enter on the focused exit button, once started with Qt's own options on its command line.

Usage: window_test.py [--smoke] KORVEL OUTPUT_DIR (--smoke: the worked example alone)
"""

import os
import re
import subprocess
import sys
import tempfile
import time

from window_process import (CLIENT, COMMAND1, COMMAND2, PANEL, PANEL_BORDER, SCREEN,
                            WORKED_EXAMPLE, WAIT, Picture, WindowProcess, check, failures,
                            ink_bands, panel_inner, poll, run, type_worked_example)

# Motif hints: the flags word says which fields count; with MWM_FUNC_ALL set, the listed
# functions are the ones taken away instead of the ones given.
MWM_HINTS_FUNCTIONS = 1 << 0
MWM_FUNC_ALL = 1 << 0
MWM_FUNCTIONS = {"resize": 1 << 1, "move": 1 << 2, "minimise": 1 << 3,
                 "maximise": 1 << 4, "close": 1 << 5}


def xprop(window, name):
    """One property of a window as xprop prints it after '=' or ':', or None when unset."""
    out = run("xprop", *(["-root"] if window is None else ["-id", str(window)]), name,
              check_status=False)
    if "not found" in out or "no such atom" in out or not out.strip():
        return None
    _, _, rest = out.partition("=") if "=" in out.split("\n")[0] else out.partition(":")
    return rest.strip()


def atoms(window, name):
    value = xprop(window, name)
    return set() if value is None else set(re.findall(r"\b_?[A-Z][A-Z0-9_]+\b", value))


def cardinals(window, name):
    value = xprop(window, name)
    if value is None:
        return None
    numbers = re.findall(r"\b(?:0x[0-9a-fA-F]+|\d+)\b", value)
    return [int(v, 0) for v in numbers] or None


def geometry(window):
    """The client's absolute position and size, as the X server has it now."""
    out = run("xwininfo", "-id", str(window))
    field = {key: int(re.search(rf"{key}:\s+(-?\d+)", out).group(1))
             for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")}
    return (field["Absolute upper-left X"], field["Absolute upper-left Y"],
            field["Width"], field["Height"])


def frame_geometry(window):
    """The frame the window manager put around the client, from the client and its extents."""
    extents = cardinals(window, "_NET_FRAME_EXTENTS")
    if extents is None:
        return None
    left, right, top, bottom = extents
    x, y, width, height = geometry(window)
    return (x - left, y - top, width + left + right, height + top + bottom)


def visible_korvel_windows():
    # Qt keeps an unmapped helper window with the same title; only the real one is visible.
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Korvel$"],
                            capture_output=True, text=True, timeout=WAIT)
    return [int(w) for w in result.stdout.split()]


def screenshot(window):
    data = subprocess.run(["import", "-window", str(window), "-depth", "8", "ppm:-"], capture_output=True,
                          timeout=WAIT, check=True).stdout
    return Picture(data)


def panel_pixels(picture):
    """The raw pixels of the panel's inner area, for comparing two drawings."""
    left, top, width, height = PANEL
    x0, x1 = left + PANEL_BORDER, left + width - PANEL_BORDER
    return b"".join(picture.pixels[3 * (y * picture.width + x0):3 * (y * picture.width + x1)]
                    for y in range(top + PANEL_BORDER, top + height - PANEL_BORDER))


def panel_colours(picture):
    """The colours of the panel's inner area, each once."""
    left, top, width, height = PANEL
    return {picture.at(x, y)
            for y in range(top + PANEL_BORDER, top + height - PANEL_BORDER)
            for x in range(left + PANEL_BORDER, left + width - PANEL_BORDER)}


def shows_three_result_lines(picture):
    ink_rows, ground_share = panel_inner(picture)
    bands = ink_bands(ink_rows)
    if ground_share < 0.8 or len(bands) != 3:
        return None
    return bands


class Korvel(WindowProcess):
    """One run of the program, with its window once the window manager has framed it."""

    def __init__(self, executable, log_path, arguments=(), environment=None):
        before = set(visible_korvel_windows())
        super().__init__([executable, *arguments], log_path, environment)
        try:
            self.window = poll(lambda: self._new_window(before), "the Korvel window to be mapped")
        except TimeoutError as error:
            running = self.process.poll() is None
            tree = [line.strip() for line in run("xwininfo", "-root", "-tree",
                                                 check_status=False).splitlines()
                    if "Korvel" in line]
            self.close()
            with open(log_path) as text:
                raise TimeoutError(f"{error}; korvel {'still ran' if running else 'had ended'}, "
                                   f"its windows: {tree}; it said: {text.read()}") from None
        poll(lambda: frame_geometry(self.window), "the window manager to frame the window")

    def _new_window(self, before):
        if self.process.poll() is not None:
            raise RuntimeError(f"korvel ended before showing its window ({self.process.returncode})")
        fresh = [w for w in visible_korvel_windows() if w not in before]
        return fresh[0] if fresh else None

    def click(self, box):
        left, top, width, height = box
        run("xdotool", "mousemove", "--window", str(self.window), str(left + width // 2),
            str(top + height // 2), "click", "1")

    def wait_for_focus(self):
        poll(lambda: run("xdotool", "getwindowfocus", check_status=False).strip()
             == str(self.window), "the window to have the keyboard focus")


def check_window_hints(window):
    check(xprop(window, "_NET_WM_NAME") == '"Korvel"', "title _NET_WM_NAME is \"Korvel\"")

    hints = run("xprop", "-id", str(window), "WM_NORMAL_HINTS")
    size = f"{CLIENT[0]} by {CLIENT[1]}"
    check(f"minimum size: {size}" in hints and f"maximum size: {size}" in hints,
          f"WM_NORMAL_HINTS fix the size: minimum = maximum = {size}")
    _, _, width, height = geometry(window)
    check((width, height) == CLIENT, f"client area is {CLIENT[0]}x{CLIENT[1]} (got {width}x{height})")

    check("_NET_WM_STATE_SKIP_TASKBAR" in atoms(window, "_NET_WM_STATE"),
          "_NET_WM_STATE holds _NET_WM_STATE_SKIP_TASKBAR")

    motif = cardinals(window, "_MOTIF_WM_HINTS")
    if check(motif is not None and len(motif) == 5 and motif[0] & MWM_HINTS_FUNCTIONS,
             f"_MOTIF_WM_HINTS is set with its functions field ({motif})"):
        functions = motif[1]
        allowed = {name for name, bit in MWM_FUNCTIONS.items()
                   if bool(functions & bit) != bool(functions & MWM_FUNC_ALL)}
        check(allowed == {"close"},
              f"Motif functions allow close only, no move/resize/minimise/maximise ({allowed})")

    # What the window manager made of the hints: the actions it offers the user.
    actions = atoms(window, "_NET_WM_ALLOWED_ACTIONS")
    refused = {"_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
               "_NET_WM_ACTION_MAXIMIZE_VERT"}
    check("_NET_WM_ACTION_CLOSE" in actions and not actions & refused,
          f"the window manager offers close but no move, resize or maximise ({sorted(actions)})")

    check("WM_DELETE_WINDOW" in atoms(window, "WM_PROTOCOLS"),
          "WM_PROTOCOLS holds WM_DELETE_WINDOW, so the close box asks rather than kills")


def centred_frame(window):
    frame = frame_geometry(window)
    if frame is None:
        return None
    x, y, width, height = frame
    off = (x - (SCREEN[0] - width) / 2, y - (SCREEN[1] - height) / 2)
    return frame if abs(off[0]) <= 2 and abs(off[1]) <= 2 else None


def check_centred(window):
    try:
        frame = poll(lambda: centred_frame(window), "the framed window to be centred", timeout=10)
        check(True, f"the frame {frame[2]}x{frame[3]} at {frame[0]},{frame[1]} is centred on "
                    f"the {SCREEN[0]}x{SCREEN[1]} screen")
    except TimeoutError:
        check(False, f"the frame is centred on the screen (frame at {frame_geometry(window)})")


def scenario_worked_example(executable, out_dir):
    print("-- worked example, typed and clicked, ended with Alt+F4", flush=True)
    korvel = Korvel(executable, os.path.join(out_dir, "korvel-worked-example.log"))
    try:
        window = korvel.window
        check_window_hints(window)
        check_centred(window)

        # At first display the logo covers the panel: hardly any of its green shows.
        start = poll(lambda: screenshot(window), "a first screenshot")
        _, ground_share = panel_inner(start)
        check(ground_share < 0.05, f"the logo covers the panel at start ({ground_share:.0%} green)")

        korvel.wait_for_focus()
        type_worked_example(window)
        korvel.click(COMMAND1)

        try:
            shown = poll(lambda: (lambda p: p if shows_three_result_lines(p) else None)(
                screenshot(window)), "the green panel with three red result lines")
            bands = shows_three_result_lines(shown)
            drawn = panel_pixels(shown)
            heights = [end - begin for begin, end in bands]
            gaps = [bands[i + 1][0] - bands[i][1] for i in range(2)]
            # Three empty lines above the first result, one between each: the first line
            # starts lower than the gap between lines, and no line runs into the next.
            check(bands[0][0] > max(gaps) and min(gaps) >= 4 and max(heights) <= 30,
                  f"three red lines on green, below three empty lines (rows {bands})")
            # At 1x the strokes are drawn without antialiasing: no olive blend of the two.
            colours = panel_colours(shown)
            check(colours == {(0, 255, 0), (255, 0, 0)},
                  f"the result lines are pure red on pure green ({len(colours)} colours)")
        except TimeoutError:
            ink_rows, ground_share = panel_inner(screenshot(window))
            check(False, f"the panel shows three red lines on green "
                         f"({ground_share:.0%} green, ink rows {ink_bands(ink_rows)})")
            drawn = None

        picture_path = os.path.join(out_dir, "korvel-worked-example.png")
        run("import", "-window", str(window), picture_path)
        print(f"     screenshot: {picture_path}", flush=True)

        # The window has the keyboard focus; the window manager takes the key.
        korvel.wait_for_focus()
        run("xdotool", "key", "alt+F4")
        korvel.wait_for_exit("Alt+F4")
    finally:
        korvel.close()
    return drawn


def drag_title_bar(window):
    """Drags a framed window by its title bar, 100 pixels right and 75 down, at a user's pace."""
    x, y, width, height = frame_geometry(window)
    run("xdotool", "mousemove", str(x + width // 3), str(y + 8))
    time.sleep(0.1)
    run("xdotool", "mousedown", "1")
    for _ in range(5):
        time.sleep(0.05)
        run("xdotool", "mousemove_relative", "--", "20", "15")
    time.sleep(0.1)
    run("xdotool", "mouseup", "1")


def check_drag_moves_ordinary_window(out_dir):
    """The same drag moves an ordinary window, so a window that stays put was refused."""
    log = open(os.path.join(out_dir, "xmessage.log"), "w")
    other = subprocess.Popen(["xmessage", "-title", "movable", "a movable window"],
                             stdout=log, stderr=subprocess.STDOUT)
    try:
        window = poll(lambda: [int(w) for w in subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^movable$"],
            capture_output=True, text=True, timeout=WAIT).stdout.split()], "xmessage")[0]
        before = poll(lambda: frame_geometry(window), "xmessage to be framed")
        drag_title_bar(window)
        try:
            after = poll(lambda: (lambda g: g if g[:2] != before[:2] else None)(
                frame_geometry(window)), "xmessage to move", timeout=5)
        except TimeoutError:
            after = before
        return check(after[:2] == (before[0] + 100, before[1] + 75),
                     f"dragging the title bar moves an ordinary window ({before} -> {after})")
    finally:
        other.terminate()
        other.wait()
        log.close()


def scenario_close_box(executable, out_dir):
    print("-- title bar drag, then the close box", flush=True)
    korvel = Korvel(executable, os.path.join(out_dir, "korvel-close-box.log"))
    try:
        window = korvel.window
        check_centred(window)
        frame = poll(lambda: centred_frame(window), "the centred frame")
        if check_drag_moves_ordinary_window(out_dir):
            drag_title_bar(window)
            # Nothing to wait for when the window rightly stays put; give a window manager
            # that would move it the time the ordinary window above needed.
            time.sleep(0.5)
            check(frame_geometry(window) == frame,
                  f"dragging the title bar leaves Korvel in place ({frame_geometry(window)})")

        # The close box is the rightmost title-bar button.
        x, y, width, height = frame
        run("xdotool", "mousemove", str(x + width - 12), str(y + 10), "click", "1")
        korvel.wait_for_exit("the close box")
    finally:
        korvel.close()


def scenario_fields_clicked(executable, out_dir, typed_panel):
    """Each field clicked with the mouse and filled: the same panel as typing along the Tab
    order, so the keyboard run put every text into the field it was meant for."""
    print("-- the worked example, each field clicked, then the exit button", flush=True)
    korvel = Korvel(executable, os.path.join(out_dir, "korvel-exit-button.log"))
    try:
        window = korvel.window
        korvel.wait_for_focus()
        for (left, top, width, height), text in WORKED_EXAMPLE:
            # Left of the middle, clear of a combo box's arrow button.
            run("xdotool", "mousemove", "--window", str(window), str(left + width // 3),
                str(top + height // 2), "click", "1")
            run("xdotool", "type", "--delay", "20", text)
        korvel.click(COMMAND1)
        try:
            shown = poll(lambda: (lambda p: p if shows_three_result_lines(p) else None)(
                screenshot(window)), "the green panel with three red result lines")
            check(typed_panel is not None and panel_pixels(shown) == typed_panel,
                  "the panel is the same, pixel for pixel, as after typing along the Tab order")
        except TimeoutError:
            check(False, "the panel shows three red lines after filling each field by mouse")

        korvel.click(COMMAND2)
        korvel.wait_for_exit("the exit button 退 出")
    finally:
        korvel.close()


def scenario_command_line_and_keys(executable, out_dir):
    """Qt's own options on the command line change nothing, since the program reads none: not
    -reverse (a mirrored window), not -style, not -display or -platform. Enter on the focused
    calculate button calculates and on the focused exit button ends the program. Started
    without XDG_RUNTIME_DIR, it writes nothing at all to its terminal."""
    print("-- Qt options on the command line, Enter on the buttons, a quiet terminal",
          flush=True)
    environment = {k: v for k, v in os.environ.items() if k != "XDG_RUNTIME_DIR"}
    log_path = os.path.join(out_dir, "korvel-command-line.log")
    korvel = Korvel(executable, log_path,
                    ["-reverse", "-style", "windows", "-display", ":999", "-platform", "minimal"],
                    environment)
    try:
        window = korvel.window
        korvel.wait_for_focus()
        type_worked_example(window)
        # From the lift field (Text3), Tab reaches the calculate button.
        left, top, width, height = WORKED_EXAMPLE[5][0]
        run("xdotool", "mousemove", "--window", str(window), str(left + width // 3),
            str(top + height // 2), "click", "1")
        run("xdotool", "key", "--delay", "20", "Tab", "Return")
        try:
            poll(lambda: shows_three_result_lines(screenshot(window)),
                 "the green panel with three red result lines")
            check(True, "Enter on the focused calculate button calculates, and the panel is "
                        "where it belongs: the window is not mirrored by -reverse")
        except TimeoutError:
            ink_rows, ground_share = panel_inner(screenshot(window))
            check(False, f"Enter on the focused calculate button shows three result lines in "
                         f"the panel's place ({ground_share:.0%} green, ink rows "
                         f"{ink_bands(ink_rows)})")
        run("xdotool", "key", "--delay", "20", "Tab", "Return")
        korvel.wait_for_exit("Enter on the focused exit button")
    finally:
        korvel.close()
    with open(log_path) as text:
        said = text.read()
    check(said == "", f"korvel wrote nothing to its terminal without XDG_RUNTIME_DIR ({said!r})")


def start_window_manager(out_dir):
    # A private configuration folder, so openbox runs with its stock key and mouse bindings.
    config = tempfile.mkdtemp(prefix="korvel-openbox-")
    environment = dict(os.environ, XDG_CONFIG_HOME=config, XDG_CACHE_HOME=config)
    log_path = os.path.join(out_dir, "openbox.log")
    log = open(log_path, "w")
    wm = subprocess.Popen(["openbox", "--sm-disable"], stdout=log, stderr=subprocess.STDOUT,
                          env=environment)
    def managing():
        if wm.poll() is not None:
            with open(log_path) as text:
                raise RuntimeError(f"openbox ended at start ({wm.returncode}): {text.read()}")
        return xprop(None, "_NET_SUPPORTING_WM_CHECK")

    poll(managing, "openbox to manage the screen")
    return wm


def main():
    # --smoke: the worked example alone, for a build that is only checked to start and work.
    arguments = sys.argv[1:]
    smoke = arguments[:1] == ["--smoke"]
    if smoke:
        arguments = arguments[1:]
    if len(arguments) != 2:
        sys.exit("usage: window_test.py [--smoke] KORVEL OUTPUT_DIR")
    executable, out_dir = arguments
    if not os.environ.get("DISPLAY"):
        sys.exit("window_test.py needs an X display: run it under xvfb-run")
    os.makedirs(out_dir, exist_ok=True)
    width, height = map(int, re.search(r"dimensions:\s+(\d+)x(\d+)",
                                       run("xdpyinfo")).groups())
    if (width, height) != SCREEN:
        sys.exit(f"expected a {SCREEN[0]}x{SCREEN[1]} screen, got {width}x{height}")

    wm = start_window_manager(out_dir)
    try:
        typed_panel = None
        scenarios = (
            lambda: scenario_worked_example(executable, out_dir),
            lambda: scenario_close_box(executable, out_dir),
            lambda: scenario_fields_clicked(executable, out_dir, typed_panel),
            lambda: scenario_command_line_and_keys(executable, out_dir),
        )
        if smoke:
            scenarios = scenarios[:1]
        for number, scenario in enumerate(scenarios):
            try:
                result = scenario()
                if number == 0:
                    typed_panel = result
            except (RuntimeError, TimeoutError, subprocess.SubprocessError) as error:
                check(False, f"scenario {number + 1}: {error}")
    finally:
        wm.terminate()
        wm.wait()
    if failures:
        print(f"failed: {'; '.join(failures)}\nprogram output in {out_dir}", flush=True)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
