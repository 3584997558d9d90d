#!/usr/bin/env python3
"""korvel.exe as a real window under wine on an X server, driven like the Linux window.

Run inside an X display (tests/x11/run_under_xvfb.sh) with WINEPREFIX set to a prefix made
by wine_prefix.sh, in which wine draws the title bar itself (no window manager): the caption,
the close box and a drag on the title bar then go through Windows' own code, as on Windows.
What X cannot show (styles, owner, focus, the fields' texts, the version
record) korvel-probe.exe asks of Windows from inside wine. The panel's pixels come from
screenshots, read with the helpers the Linux window test uses too
(tests/support/window_process.py).

Usage: window_test.py KORVEL_EXE PROBE_EXE OUTPUT_DIR
"""

import json
import os
import re
import subprocess
import sys
import time

from window_process import (CLIENT, COMMAND1, COMMAND2, PANEL, SCREEN, WAIT, WORKED_EXAMPLE, Picture,
                            WindowProcess, check, failures, ink_bands, panel_inner, poll, px,
                            run, type_worked_example)

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

TAB_ORDER = ["Text1", "Combo2", "Combo1", "Text2", "Text3", "Command1", "Command2", "Picture1",
             "Combo3", "Picture2"]
ITEMS = {
    "Combo1": "0.8|1.25|1.6|2.0|2.5|3.15|4.0|5.0|6.5",
    "Combo2": "500|650|800|1000|1200|1400|1600|1800",
    "Combo3": "400|500|630|800|1000|1200",
}
WORKED = {"Text1": "50000", "Combo2": "800", "Combo1": "1.6", "Text2": "200", "Text3": "5000",
          "Combo3": "500"}
FIELDS = {"Combo2": WORKED_EXAMPLE[0][0], "Text1": WORKED_EXAMPLE[3][0],
          "Text2": WORKED_EXAMPLE[4][0], "Text3": WORKED_EXAMPLE[5][0]}


def probe(probe_exe, *arguments):
    out = subprocess.run(["wine", probe_exe, *arguments], capture_output=True, timeout=WAIT)
    if out.returncode != 0:
        raise RuntimeError(f"korvel-probe {' '.join(arguments)}: {out.stderr.decode()!r}")
    return dict(line.split("=", 1) for line in out.stdout.decode("utf-8").splitlines()
                if "=" in line)


def version():
    with open(os.path.join(ROOT, "CMakeLists.txt")) as handle:
        return re.search(r"project\(Korvel VERSION ([0-9.]+)", handle.read()).group(1)


class Korvel(WindowProcess):
    """One run of korvel.exe under wine, its X window (the whole frame, drawn by wine) and
    where the client area lies in it."""

    name = "korvel.exe"

    def __init__(self, exe, probe_exe, log_path):
        self.probe_exe = probe_exe
        super().__init__(["wine", exe], log_path)
        self.window = poll(self._window, "the Korvel window to be mapped")
        self.facts = poll(self._facts, "korvel-probe to find the window")
        frame_width, frame_height = map(int, self.facts["window"].split(",")[2].split("x"))
        client_width, client_height = map(int, self.facts["client"].split("x"))
        # Windows' frame: the same border left, right and below; the caption above.
        self.border = (frame_width - client_width) // 2
        self.top = frame_height - client_height - self.border

    def _window(self):
        if self.process.poll() is not None:
            raise RuntimeError(f"korvel.exe ended before showing its window "
                               f"({self.process.returncode})")
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Korvel$"],
                               capture_output=True, text=True, timeout=WAIT).stdout.split()
        return int(found[0]) if found else None

    def _facts(self):
        try:
            return probe(self.probe_exe, "window")
        except RuntimeError:
            return None

    def probe(self):
        return probe(self.probe_exe, "window")

    def client_screenshot(self):
        width, height = CLIENT
        data = subprocess.run(["import", "-window", str(self.window), "-crop",
                               f"{width}x{height}+{self.border}+{self.top}", "+repage",
                               "-depth", "8", "ppm:-"],
                              capture_output=True, timeout=WAIT, check=True).stdout
        return Picture(data)

    def click(self, box, share=2):
        left, top, width, height = box
        run("xdotool", "mousemove", "--window", str(self.window),
            str(self.border + left + width // share), str(self.top + top + height // 2),
            "click", "1")

    def keys(self, *keys):
        run("xdotool", "key", "--delay", "30", *keys)

    def type(self, text):
        run("xdotool", "type", "--delay", "30", text)


def panel_shows(korvel, bands_wanted):
    def probe_panel():
        picture = korvel.client_screenshot()
        rows, ground = panel_inner(picture)
        bands = ink_bands(rows)
        return bands if ground > 0.8 and len(bands) == bands_wanted else None
    try:
        return poll(probe_panel, f"{bands_wanted} red line(s) on the green panel",
                    timeout=15), None
    except TimeoutError:
        rows, ground = panel_inner(korvel.client_screenshot())
        return None, (ink_bands(rows), ground)


def check_program_file(exe, probe_exe):
    print("-- the program file: version record, icon, manifest", flush=True)
    facts = probe(probe_exe, "file", exe)
    want = version()
    check(facts.get("FileVersion") == want and facts.get("ProductVersion") == want,
          f"file and product version {want} ({facts.get('FileVersion')}, "
          f"{facts.get('ProductVersion')})")
    check(facts.get("fileversion.fixed") == ".".join(str(int(p)) for p in want.split(".")),
          f"the fixed file version is {facts.get('fileversion.fixed')}")
    check((facts.get("ProductName"), facts.get("InternalName"), facts.get("OriginalFilename"))
          == ("Korvel", "Korvel", "Korvel.exe"), "product and internal name Korvel, "
          "original file name Korvel.exe")
    check(facts.get("translation") == "0804,1200",
          f"language Chinese (PRC), Unicode ({facts.get('translation')})")
    check(facts.get("icon") == "32x32x4,16x16x4",
          f"the program's icon: 32 and 16 pixels, 16 colours ({facts.get('icon')})")
    check(facts.get("manifest.permonitorv2") == "1" and
          facts.get("manifest.commoncontrols6") == "1",
          "the manifest declares PerMonitorV2 and common controls 6")


def check_window(korvel):
    facts = korvel.facts
    check(facts["client"] == "479x224", f"client area 479x224 ({facts['client']})")
    check(facts["style.caption"] == "1" and facts["style.sysmenu"] == "1" and
          facts["style.minimizebox"] == "0" and facts["style.maximizebox"] == "0" and
          facts["style.thickframe"] == "0",
          "title bar with system menu and close box, no minimise or maximise box, fixed border")
    check(facts["owner"] == "1" and facts["exstyle.appwindow"] == "0",
          "an owned window without WS_EX_APPWINDOW: no taskbar button")
    x, y, size = facts["window"].split(",")
    width, height = map(int, size.split("x"))
    check(abs(int(x) - (SCREEN[0] - width) // 2) <= 1 and
          abs(int(y) - (SCREEN[1] - height) // 2) <= 1,
          f"centred on the {SCREEN[0]}x{SCREEN[1]} screen ({facts['window']})")
    items = {name: facts.get(f"items.{name}") for name in ITEMS}
    check(items == ITEMS, f"the Load event's 23 items, list by list in order ({items})")
    check(all(facts.get(f"selected.{name}") == "-1" for name in ITEMS) and
          all(facts.get(f"text.{name}") == "" for name in WORKED),
          "no item selected and all six fields empty")
    check(facts["focus"] == "Text1", f"the focus starts in Text1 ({facts['focus']})")
    check(facts["visible.Picture2"] == "1", "the logo shows")
    _, ground = panel_inner(korvel.client_screenshot())
    check(ground < 0.05, f"the logo covers the panel at start ({ground:.0%} green)")


def scenario_worked_example(exe, probe_exe, out_dir):
    print("-- the window, the Tab order, the worked example, a limit message, Enter and Esc",
          flush=True)
    korvel = Korvel(exe, probe_exe, os.path.join(out_dir, "korvel-worked-example.log"))
    try:
        check_window(korvel)
        seen = []
        for _ in TAB_ORDER:
            korvel.keys("Tab")
            seen.append(korvel.probe()["focus"])
        check(seen == TAB_ORDER[1:] + TAB_ORDER[:1],
              f"Tab from Text1 visits {', '.join(seen)}")

        type_worked_example(korvel.window)
        facts = korvel.probe()
        texts = {name: facts.get(f"text.{name}") for name in WORKED}
        check(texts == WORKED, f"typed along the Tab order, each text is in its field ({texts})")

        # Enter and Esc in a field change nothing: no calculation, no closing.
        korvel.click(FIELDS["Text1"], share=3)
        korvel.keys("Return", "Escape")
        time.sleep(0.5)
        facts = korvel.probe()
        check(korvel.process.poll() is None and facts["visible.Picture2"] == "1" and
              facts["text.Text1"] == "50000",
              "Enter and Esc in a field neither calculate nor close")
        # A seventh character is refused in Text1.
        korvel.keys("End")
        korvel.type("12")
        check(korvel.probe()["text.Text1"] == "500001",
              f"Text1 takes 6 characters ({korvel.probe()['text.Text1']!r})")
        korvel.keys("BackSpace")

        # Enter on the focused calculate button calculates.
        korvel.click(FIELDS["Text3"], share=3)
        korvel.keys("Tab", "Return")
        bands, other = panel_shows(korvel, 3)
        if check(bands is not None, f"Enter on the focused 计算功率 draws three red result lines "
                                    f"on green ({bands or other})"):
            gaps = [bands[i + 1][0] - bands[i][1] for i in range(2)]
            check(bands[0][0] > max(gaps) and min(gaps) >= 4,
                  f"below three empty lines, one empty line between each (rows {bands})")
            result_top = bands[0][0]
        else:
            result_top = None
        check(korvel.probe()["visible.Picture2"] == "0", "the logo is gone after the click")
        run("import", "-window", str(korvel.window),
            os.path.join(out_dir, "korvel-worked-example.png"))

        # A capacity over the band's limit: one message line replaces the three.
        korvel.click(FIELDS["Text2"], share=3)
        korvel.keys("End", "BackSpace", "BackSpace", "BackSpace")
        korvel.type("9999")
        korvel.click(COMMAND1)
        bands, other = panel_shows(korvel, 1)
        if check(bands is not None, f"a limit message replaces them: one red line "
                                    f"({bands or other})") and result_top is not None:
            check(bands[0][0] > result_top,
                  f"after four 15-point empty lines, lower than the results' first line "
                  f"({bands[0][0]} > {result_top})")
        run("import", "-window", str(korvel.window),
            os.path.join(out_dir, "korvel-limit-message.png"))

        # The focus is on 计算功率 after the click: Tab, then Enter on 退 出.
        korvel.keys("Tab", "Return")
        korvel.wait_for_exit("Enter on the focused 退 出")
    finally:
        korvel.close()


def scenario_title_bar(exe, probe_exe, out_dir):
    print("-- a drag on the title bar, then the close box", flush=True)
    korvel = Korvel(exe, probe_exe, os.path.join(out_dir, "korvel-close-box.log"))
    try:
        before = korvel.facts["window"]
        width = int(before.split(",")[2].split("x")[0])
        caption_y = korvel.top // 2
        run("xdotool", "mousemove", "--window", str(korvel.window), str(width // 3),
            str(caption_y), "mousedown", "1")
        for _ in range(5):
            time.sleep(0.05)
            run("xdotool", "mousemove_relative", "--", "20", "15")
        run("xdotool", "mouseup", "1")
        time.sleep(0.5)
        after = korvel.probe()["window"]
        check(after == before, f"a drag on the title bar leaves the window in place "
                               f"({before} -> {after})")
        # The close box: the rightmost button of the caption wine draws.
        run("xdotool", "mousemove", "--window", str(korvel.window),
            str(width - korvel.border - korvel.top // 2), str(caption_y), "click", "1")
        korvel.wait_for_exit("the close box")
    finally:
        korvel.close()


def scenario_exit_button(exe, probe_exe, out_dir):
    print("-- 退 出 clicked", flush=True)
    korvel = Korvel(exe, probe_exe, os.path.join(out_dir, "korvel-exit-button.log"))
    try:
        korvel.click(COMMAND2)
        korvel.wait_for_exit("a click on 退 出")
    finally:
        korvel.close()


def scenario_high_dpi(exe, probe_exe, out_dir):
    """At 144 DPI (the prefix's LogPixels, read when wine starts), the layout is made again
    from the twips: the client area is 7185 x 3360 twips at 144 DPI, and the worked example
    still draws three lines in the panel, whose place is scaled likewise."""
    print("-- at 144 DPI", flush=True)
    for key in (r"HKCU\Control Panel\Desktop",
                r"HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts"):
        run("wine", "reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", "144", "/f")
    run("wineserver", "-w")
    korvel = Korvel(exe, probe_exe, os.path.join(out_dir, "korvel-144-dpi.log"))
    try:
        check(korvel.facts["client"] == "719x336",
              f"client area 719x336 at 144 DPI ({korvel.facts['client']})")
        type_worked_example(korvel.window)
        korvel.keys("shift+Tab", "shift+Tab", "shift+Tab", "Return")  # 计算功率, reached back
        time.sleep(1)
        picture = subprocess.run(
            ["import", "-window", str(korvel.window), "-crop",
             f"719x336+{korvel.border}+{korvel.top}", "+repage", "-depth", "8", "ppm:-"],
            capture_output=True, timeout=WAIT, check=True).stdout
        picture = Picture(picture)
        # The panel at 3600, 120 twips, 3375 x 2655, inside its 2-pixel border, at 144 DPI.
        x0, y0 = 3600 * 144 // 1440 + 2, 120 * 144 // 1440 + 2
        x1, y1 = x0 + 3375 * 144 // 1440 - 4, y0 + 2655 * 144 // 1440 - 4
        rows = [any(picture.at(x, y) != (0, 255, 0) for x in range(x0, x1))
                for y in range(y0, y1)]
        bands = ink_bands(rows)
        check(len(bands) == 3, f"three lines drawn on the green panel at 144 DPI ({bands})")
        run("import", "-window", str(korvel.window), os.path.join(out_dir, "korvel-144-dpi.png"))
        korvel.click((px(5640) * 3 // 2, px(2880) * 3 // 2, px(1095) * 3 // 2,
                      px(375) * 3 // 2))
        korvel.wait_for_exit("a click on 退 出 at 144 DPI")
    finally:
        korvel.close()


def pieces(text):
    """A step's text as the probe takes it: UTF-8 pieces in hex, each with its count."""
    parts = [[text, 1]] if isinstance(text, str) else text
    return [word for piece, times in parts for word in (piece.encode().hex(), str(times))]


def panel_lines(facts):
    panel = facts["role.panel"]
    lines = []
    while f"line.{panel}.{len(lines)}" in facts:
        lines.append(facts[f"line.{panel}.{len(lines)}"])
    return lines


def scenario_cases(exe, probe_exe, out_dir):
    """The dialog's table of cases (tests/cases/dialog.json), shared with the Qt window's and
    the page's tests, on one run of korvel.exe: each row starts from six empty fields."""
    print("-- the table of cases", flush=True)
    with open(os.path.join(ROOT, "tests", "cases", "dialog.json"), encoding="utf-8") as handle:
        cases = json.load(handle)["cases"]
    korvel = Korvel(exe, probe_exe, os.path.join(out_dir, "korvel-cases.log"))
    try:
        facts = korvel.probe()
        control = {key.split(".", 1)[1]: value for key, value in facts.items()
                   if key.startswith("field.")}
        roles = {"role.calculate": facts["role.calculate"], "role.panel": facts["role.panel"]}
        for row in cases:
            facts = roles
            if "wine" in row.get("not", {}):
                print(f"skip {row['name']}: {row['not']['wine']}", flush=True)
                continue
            probe(probe_exe, "clear", *control.values())
            before = panel_lines(korvel.probe())
            for step in row["steps"]:
                if step["do"] == "calculate":
                    probe(probe_exe, "click", facts["role.calculate"])
                elif step["do"] in ("type", "paste"):
                    probe(probe_exe, step["do"], control[step["field"]], *pieces(step["text"]))
                elif step["do"] == "key":
                    probe(probe_exe, "key", control[step["field"]], step["key"].lower())
                    time.sleep(0.5)
                else:
                    check(False, f"{row['name']}: a step the wine test cannot take: {step}")
            facts = {**korvel.probe(), **roles}
            texts = {field: facts.get(f"text.{name}") for field, name in control.items()}
            check(texts == row["fields"], f"{row['name']}: the fields ({texts})")
            lines = panel_lines(facts)
            if row["panel"] is None:
                check(korvel.process.poll() is None and lines == before,
                      f"{row['name']}: no calculation, the window open ({lines})")
            else:
                check(lines == row["panel"], f"{row['name']}: the panel shows {lines}")
    finally:
        korvel.close()


def scenario_panel_menu(exe, probe_exe, out_dir):
    """Before the scenario at 144 DPI, which leaves the prefix at that DPI: the clicks here
    are placed at 96."""
    print("-- the panel's menu: 复制结果, Ctrl+C, 计算书… (the browser caught by the probe)",
          flush=True)
    record = os.path.join(os.path.dirname(os.path.abspath(probe_exe)), "opened-sheets.txt")
    if os.path.exists(record):
        os.remove(record)
    opener = run("winepath", "-w", os.path.abspath(probe_exe)).strip()
    os.environ["KORVEL_SHEET_OPENER"] = opener
    korvel = Korvel(exe, probe_exe, os.path.join(out_dir, "korvel-panel-menu.log"))

    def clipboard():
        return bytes.fromhex(probe(probe_exe, "clipboard")["clipboard"]).decode("utf-8")

    def menu_item(downs):
        left, top, width, height = PANEL
        run("xdotool", "mousemove", "--window", str(korvel.window),
            str(korvel.border + left + width // 2), str(korvel.top + top + height // 2),
            "click", "3")
        time.sleep(0.5)
        korvel.keys(*(["Down"] * downs), "Return")
        time.sleep(0.5)

    try:
        type_worked_example(korvel.window)
        korvel.click(COMMAND1)
        bands, other = panel_shows(korvel, 3)
        check(bands is not None, f"the worked example's three lines ({bands or other})")
        menu_item(1)
        copied = poll(lambda: clipboard() or None, "the clipboard to hold the result")
        check(copied.count("\r\n") == 3 and "6.594877 (kw)" in copied and
              "958 (N·m)" in copied and "3833 (N)" in copied,
              f"复制结果 puts the three lines on the clipboard ({copied!r})")

        # A limit message, and Ctrl+C with the focus on 计算功率: the message.
        korvel.click(FIELDS["Text2"], share=3)
        korvel.keys("End", "BackSpace", "BackSpace", "BackSpace")
        korvel.type("9999")
        korvel.click(COMMAND1)
        bands, other = panel_shows(korvel, 1)
        korvel.keys("ctrl+c")
        message = poll(lambda: clipboard() if "此规格" in clipboard() else None,
                       "Ctrl+C to copy the message")
        check(message.endswith("T\r\n") and message.count("\r\n") == 1,
              f"Ctrl+C on 计算功率 copies the message line ({message!r})")
        # In a field, Ctrl+C copies the field's own selection.
        korvel.click(FIELDS["Text2"], share=3)
        korvel.keys("ctrl+a", "ctrl+c")
        check(poll(lambda: clipboard() == "9999" or None, "the field's own copy"),
              "Ctrl+C in a field copies its selection")

        # 计算书…: the last click's sheet, written and handed to the opener.
        menu_item(2)
        opened = poll(lambda: open(record, encoding="utf-8").read().split("\n")[0]
                      if os.path.exists(record) else None, "the sheet to be opened")
        unix = run("winepath", "-u", opened).strip()
        with open(unix, encoding="utf-8") as handle:
            sheet = handle.read()
        check(os.path.basename(unix).startswith("korvel-计算书-") and
              sheet.startswith("<!DOCTYPE html>") and "此规格输送量不大于" in sheet and
              "第 1 / 1 页" in sheet and time.strftime("%Y-%m-%d") in sheet,
              f"计算书… writes the last click's sheet ({unix}, {len(sheet)} bytes) and opens it")
        os.remove(unix)
    finally:
        korvel.close()
        del os.environ["KORVEL_SHEET_OPENER"]


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: window_test.py KORVEL_EXE PROBE_EXE OUTPUT_DIR")
    exe, probe_exe, out_dir = sys.argv[1:]
    if not os.environ.get("DISPLAY") or not os.environ.get("WINEPREFIX"):
        sys.exit("window_test.py needs an X display and WINEPREFIX")
    os.makedirs(out_dir, exist_ok=True)
    check_program_file(exe, probe_exe)
    for number, scenario in enumerate((scenario_worked_example, scenario_title_bar,
                                       scenario_exit_button, scenario_panel_menu,
                                       scenario_high_dpi, scenario_cases), start=1):
        try:
            scenario(exe, probe_exe, out_dir)
        except (RuntimeError, TimeoutError, subprocess.SubprocessError) as error:
            check(False, f"scenario {number}: {error}")
    if failures:
        print(f"failed: {'; '.join(failures)}\nprogram output in {out_dir}", flush=True)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
