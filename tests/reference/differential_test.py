#!/usr/bin/env python3
"""Cross-checks korvel-calc against the independent Python model in korvel_reference.py.

First the model itself is held to answers worked out by hand (worked examples, band
edges, rule edges), so that it is anchored to them and not to the C++ code. Then, given
the path of korvel-calc, many generated rows (list values, values on and around every
bound, typed-looking texts) go through both, and every output field of every row is
compared exactly.

Usage:
  differential_test.py --anchors-only
  differential_test.py --calc PATH/korvel-calc [--rows N] [--seed S] [--keep DIR]

KORVEL_DIFFERENTIAL_ROWS in the environment, when set, takes the place of --rows: the quick
loop (make check) runs the first 20,000 of the rows that make test runs, without a build
folder of its own. Rows of every kind come in turn, so the first tenth has them all.
"""

from __future__ import annotations

import argparse
import csv
import decimal
import io
import math
import os
import random
import struct
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source tree clean when CTest runs this
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import korvel_reference as ref  # noqa: E402

OUTPUT_COLUMNS = ("outcome", "rule", "message", "power_kw", "torque_nm", "force_n")

# A row that passes every check when taken alone: the worked example of the window.
BASE = dict(width="800", speed="1.6", diameter="500", length="50000", capacity="200", lift="5000")


def row(**changes) -> dict:
    texts = dict(BASE)
    texts.update(changes)
    return texts


# --- anchors: answers worked out by hand -------------------------------------------------

failures: list[str] = []


def expect(label: str, got, want) -> None:
    if got != want:
        failures.append(f"{label}: got {got!r}, want {want!r}")


def capacity_message(limit: int) -> str:
    return f"此规格输送量不大于{limit}T"


def check_reading_anchors() -> None:
    missing = ref.Answer("missing", "", "参数不全，请重输", "", "", "")
    expect("all six fields empty", ref.calculate({name: "" for name in ref.FIELDS}), missing)
    for name in ref.FIELDS:
        expect(f"only {name} empty", ref.calculate(row(**{name: ""})), missing)

    # (field, text, value the inputs record holds)
    readings = [
        ("length", "50000", 50.0),
        ("lift", "2500", 2.5),
        ("diameter", "630", 0.62999999523162841796875),
        ("length", "12.5mm", 0.012500000186264514923095703125),
        ("lift", " 2500", 2.5),
        ("speed", "1,6", 1.0),
        ("capacity", "abc", 0.0),
        ("capacity", " ", 0.0),
        ("lift", "-500", -0.5),
        ("speed", "1.6", 1.60000002384185791015625),
        ("speed", "3.15", 3.150000095367431640625),
        ("speed", "0.8", 0.800000011920928955078125),
        # the program's own choices beyond the stated properties
        ("speed", "\t2.5", 2.5),
        ("capacity", "5e2", 500.0),
        ("capacity", "5E+2x", 500.0),
        ("capacity", "5e", 5.0),
        ("capacity", "5e+", 5.0),
        ("capacity", "1.2.3", 1.2000000476837158203125),
        ("capacity", ".5", 0.5),
        ("capacity", "0x10", 0.0),
        ("capacity", "inf", 0.0),
        ("capacity", "nan", 0.0),
        ("capacity", "\n5", 0.0),
        ("capacity", "１２", 0.0),
    ]
    for field, text, value in readings:
        inputs = ref.read_inputs(row(**{field: text}))
        expect(f"{field} {text!r} reads as", getattr(inputs, field), value)
    # Blank and letters are not empty: the row gets past the completeness check.
    for text in ("abc", " "):
        answer = ref.calculate(row(capacity=text))
        expect(f"capacity {text!r} is not missing", answer.outcome, "result")


# (width, speed, capacity, rule number or None for no rule)
LIMIT_CASES = [
    ("299", "1", "50", 1),
    ("299", "6.5", "99999", 1),
    ("abc", "1.6", "200", 1),
    ("300", "1", "50", None),
    ("500", "0.8", "70", 2),
    ("400", "0.8", "70", None),
    ("400", "0.8", "88", 3),
    ("500", "0", "88", 2),
    ("500", "0", "50", None),
    ("800", "1.6", "397", None),
    ("800", "1.6", "397.5", 19),
    ("500", "1.6", "140", 5),
    ("500", "1.1", "100", None),
    ("500", "1.1", "109", 4),
    ("900", "2.0", "812", 28),
    ("1000", "4.0", "1622", None),
    ("1000", "4.0", "1623", 31),
    ("1000", "3.2", "1279", None),
    ("1000", "3.15", "1279", 30),
    ("1400", "2.0", "1652", None),
    ("1400", "2.0", "1653", 45),
    ("1200", "0.8", "593", None),
    ("1200", "0.8", "594", 33),
    ("1400", "0.8", "826", 42),
    ("1600", "1.6", "0", 51),
    ("1600", "1.6", "99999", 51),
    ("1800", "1.25", "50", 51),
    ("2000", "1.0", "50", 51),
    ("1600", "0", "50", 51),
    ("1500", "1.6", "2000", None),
    ("1500", "1.6", "2734", 53),
    ("1500", "1.9", "2500", None),
    ("1600", "2.0", "2187", 52),
    ("1600", "2.0", "2186", None),
    ("1800", "2.0", "2796", 58),
    ("1700", "2.0", "2500", None),
    ("1600", "3.15", "3445", 54),
    ("1200", "1.6", "952", 35),
    ("1200", "2.0", "1189", 36),
    ("500", "2.51", "50", 8),
    ("650", "2.6", "50", 15),
    ("800", "3.2", "50", 23),
    ("1000", "4.5", "50", 32),
    ("1200", "5.5", "50", 41),
    ("1400", "5.5", "50", 50),
    ("1600", "5.01", "50", 57),
    ("1800", "6.6", "50", 64),
    ("1800", "6.5", "9083", None),
    ("1800", "6.5", "9084", 63),
    ("1801", "2.0", "50", 65),
    ("5000", "3", "50", 65),
    ("1801", "1.0", "50", 51),
    ("800", "1.6", "-5000", None),
]

# rule number -> (message, font size, face, indent) for the rules whose look is stated
RULE_LOOKS = {
    1: ("此规格输未在内", 15, "宋体", 0),
    2: (capacity_message(69), 15, "宋体", 0),
    19: (capacity_message(397), 15, "宋体", 0),
    31: (capacity_message(1622), 15, "宋体", 0),
    35: (capacity_message(951), 15, "宋体", 0),
    36: (capacity_message(1188), 14, "宋体", 0),
    42: (capacity_message(825), 14, "宋体", 0),
    45: (capacity_message(1652), 14, "宋体", 0),
    51: ("你还是用带宽1400的吧", 15, "宋体", 2),
    53: (capacity_message(2733), 14, "宋体", 0),
    54: (capacity_message(3444), 15, "宋体", 0),
    55: (capacity_message(4373), 14, "宋体", 0),
    8: ("此规格带速应在2.5m/s内", 13, "宋体", 0),
    15: ("此规格带速应在2.5m/s内", 13, "宋体", 0),
    23: ("此规格带速应在3.15m/s内", 13, "宋体", 0),
    32: ("此规格带速应在4.0m/s内", 13, "宋体", 0),
    41: ("此规格带速应在5m/s内", 13, "宋体", 0),
    50: ("此规格带速应在5m/s内", 13, "宋体", 0),
    57: ("此种规格，目前暂不支持了", 15, "华文行楷", 0),
    64: ("此种规格，目前暂不支持了", 15, "华文行楷", 0),
    65: ("此种规格，目前暂不支持", 15, "华文行楷", 0),
}


def check_limit_anchors() -> None:
    for width, speed, capacity, number in LIMIT_CASES:
        inputs = ref.read_inputs(row(width=width, speed=speed, capacity=capacity))
        rule = ref.check_limits(inputs.width, inputs.speed, inputs.capacity)
        expect(f"limits B={width} v={speed} Q={capacity}", rule and rule.number, number)
        answer = ref.calculate(row(width=width, speed=speed, capacity=capacity))
        if number is not None:
            expect(f"answer B={width} v={speed} Q={capacity}", answer.rule, str(number))
            expect(f"message of rule {number}", answer.message, ref.rule_message(rule))
    for number, (message, size, face, indent) in RULE_LOOKS.items():
        rule = ref.LIMIT_RULES[number - 1]
        expect(f"look of rule {number}", (ref.rule_message(rule), rule.font_size, rule.font_face,
                                          rule.indent), (message, size, face, indent))
    kinds = {
        "speed limit": [r.number for r in ref.LIMIT_RULES
                        if r.capacity_limit is None and r.font_size == 13],
        "capacity": [r.number for r in ref.LIMIT_RULES if r.capacity_limit is not None],
        "华文行楷": [r.number for r in ref.LIMIT_RULES if r.font_face == "华文行楷"],
    }
    expect("speed-limit rules", kinds["speed limit"], [8, 15, 23, 32, 41, 50])
    expect("capacity-limit rule count", len(kinds["capacity"]), 54)
    expect("not-supported rules", kinds["华文行楷"], [57, 64, 65])


def check_drive_anchors() -> None:
    for width, g in (("650", 28), ("649.9", 17), ("800", 40), ("1800", 120)):
        expect(f"G of width {width}", ref.moving_mass(ref.read_inputs(row(width=width)).width), g)
    for length, k in (("900000", 1.08), ("899999", 1.11), ("4000", 7.6), ("3500", 9),
                      ("2000", 9), ("0", 9)):
        got = ref.length_coefficient(ref.read_inputs(row(length=length)).length)
        expect(f"K of length {length} mm", got, ref.to_single(k))
    expect("1.08 as single", ref.to_single(1.08), 1.08000004291534423828125)

    worked = ref.drive_terms(ref.read_inputs(BASE))
    expect("worked example terms", worked._replace(k=None),
           ref.DriveTerms(40.0, None, 430.40000343322754, 0.008991825606988623,
                          2.7247956403269753, 6.594877243041992, 958, 3833))
    expect("worked example K", worked.k, ref.to_single(2.2))
    expect("worked example answer", ref.calculate(BASE),
           ref.Answer("result", "", "", "6.594877", "958", "3833"))

    short = row(length="3500", speed="1.25", capacity="50", lift="0", width="650", diameter="400")
    terms = ref.drive_terms(ref.read_inputs(short))
    expect("short conveyor G, K, P, T, F", (terms.g, terms.k, terms.power, terms.torque,
                                            terms.force), (28.0, 9.0, 0.4531880021095276, 67, 337))

    falling = row(length="120000", speed="2.5", capacity="600", lift="-3000", width="1000",
                  diameter="630")
    terms = ref.drive_terms(ref.read_inputs(falling))
    expect("falling conveyor G, K, P, T, F",
           (terms.g, terms.k, terms.power, terms.torque, terms.force),
           (56.0, ref.to_single(1.8), 14.588336944580078, 1709, 5427))
    expect("falling conveyor power text", ref.calculate(falling).power_kw, "14.58834")
    inputs = ref.read_inputs(falling)
    unrounded_force = ((terms.power / inputs.speed) * 1000.0) * 0.93
    expect("falling conveyor force is just below 5427", 5426.5 < unrounded_force < 5427, True)

    negative = ref.calculate(row(lift="-50000"))
    expect("lift outweighs length: signs", [text[:1] for text in negative[3:]], ["-", "-", "-"])

    for value, text in ((6.594877243041992, "6.594877"), (14.588336944580078, "14.58834"),
                        (120.0, "120"), (-0.0, "0"), (12345678.0, "1.234568e+07")):
        expect(f"text of {value!r}", ref.single_to_text(value), text)
    for value, whole in ((2.5, 2), (3.5, 4), (-2.5, -2), (2147483647.4, 2147483647),
                         (2147483647.5, None), (-2147483648.5, -2147483648)):
        expect(f"rounding {value!r}", ref.round_to_int32(value), whole)


def check_error_anchors() -> None:
    """The program's own reactions to a zero speed and to numbers out of range."""
    def error(message: str) -> ref.Answer:
        return ref.Answer("error", "", message, "", "", "")

    zero_speed, bad_input, bad_result = "带速不能为零", "输入数值超出范围", "计算结果超出范围"
    cases = [
        (row(speed="0", capacity="100"), error(zero_speed)),
        (row(speed="-0", capacity="100"), error(zero_speed)),
        (row(speed="x", capacity="100"), error(zero_speed)),
        (row(capacity="1e39"), error(bad_input)),
        (row(diameter="-1e400"), error(bad_input)),
        (row(width="1e39"), error(bad_input)),
        # a limit rule objects before length, lift or diameter are looked at
        (row(width="800", speed="1.6", capacity="398", length="1e45"),
         ref.Answer("limit", "19", "此规格输送量不大于397T", "", "", "")),
        # emptiness comes first
        (row(width="1e39", capacity=""), ref.Answer("missing", "", "参数不全，请重输", "", "", "")),
        (row(speed="1e-40", capacity="100"), error(bad_result)),
        (row(length="1e38", lift="1e38", capacity="-1e38"), error(bad_result)),
    ]
    for texts, want in cases:
        expect(f"error case {texts}", ref.calculate(texts), want)


def run_anchors() -> bool:
    check_reading_anchors()
    check_limit_anchors()
    check_drive_anchors()
    check_error_anchors()
    for failure in failures:
        print("anchor:", failure)
    print(f"anchors: {len(failures)} failures")
    return not failures


# --- generated rows ---------------------------------------------------------------------

WIDTHS = ("500", "650", "800", "1000", "1200", "1400", "1600", "1800")
SPEEDS = ("0.8", "1.25", "1.6", "2.0", "2.5", "3.15", "4.0", "5.0", "6.5")
DIAMETERS = ("400", "500", "630", "800", "1000", "1200")


def single_neighbours(value: float) -> list[float]:
    """The single below, the single itself and the single above a value."""
    single = ref.to_single(value)
    (bits,) = struct.unpack("<i", struct.pack("<f", single))
    out = []
    for step in (-1, 0, 1):
        near = bits + step if single > 0 else bits - step
        out.append(struct.unpack("<f", struct.pack("<i", near))[0])
    return out


def around(value: float) -> list[str]:
    """Texts on, just below and just above a bound, in decimal and in single terms."""
    texts = [repr(value), f"{value:g}"]
    for delta in (1, 0.5, 0.1, 0.01, 0.001, 1e-5, 1e-7):
        texts += [repr(value - delta), repr(value + delta)]
    below, single, above = single_neighbours(value)
    for near in (below, single, above):
        texts += [repr(near), f"{near:.9g}"]
    for low, high in ((below, single), (single, above)):
        middle = (low + high) / 2  # exact in double: ties to even on the way to single
        exact = format(decimal.Decimal(middle), "f")
        # Slightly off the middle, but the same double: only a conversion through double
        # lands on the middle and then rounds to even.
        texts += [repr(middle), exact + "000000000001", exact[:-1] + "4999999999999"]
    return texts


def in_mm(texts_in_m: list[str]) -> list[str]:
    out = []
    for text in texts_in_m:
        value = float(text)
        out += [repr(value * 1000), f"{value * 1000:.10g}"]
    return out


WIDTH_BOUNDS = sorted({rule.width for rule in ref.LIMIT_RULES}
                      | {lowest for lowest, _ in ref.MOVING_MASS})
SPEED_BOUNDS = sorted({rule.speed for rule in ref.LIMIT_RULES if rule.speed is not None})
CAPACITY_BOUNDS = sorted({rule.capacity_limit for rule in ref.LIMIT_RULES
                          if rule.capacity_limit is not None})
LENGTH_BOUNDS_M = [shortest for shortest, _ in ref.LENGTH_COEFFICIENT]

EDGE_WIDTHS = [text for bound in WIDTH_BOUNDS for text in around(float(bound))]
EDGE_SPEEDS = [text for bound in SPEED_BOUNDS for text in around(float(bound))]
EDGE_CAPACITIES = [text for bound in CAPACITY_BOUNDS for text in around(float(bound))]
EDGE_LENGTHS = [text for bound in LENGTH_BOUNDS_M for text in in_mm(around(float(bound)))]

ZERO_TEXTS = ("0", "-0", "+0", "0.0", "-0.000", ".0", "0e10", "-0e-3", "abc", " ", "\t", "-",
              "+", ".", "-.", "e5", "x1", "1e-400", "-1e-400", "1e-46", "-1e-46")
HUGE_TEXTS = ("1e38", "-1e38", "3.4e38", "3.4028234e38", "3.40282356e38", "3.4028236e38",
              "-3.4028236e38", "1e39", "-1e39", "1e308", "1.7976931348623157e308",
              "1e309", "-1e400", "1e9", "2147483647", "-2147483648", "99999999999",
              "1e99999999999999999999", "-1e+99999999999999999999", "5" + "0" * 400)
TINY_TEXTS = ("1e-3", "1e-7", "1e-20", "1e-38", "1.17549435e-38", "1e-40", "1.4e-45", "7e-46",
              "1e-300", "5e-324", "-1e-30", "0.0000001", "1e-99999999999999999999",
              "0e99999999999999999999", "0." + "0" * 400 + "1")
NOISE_SUFFIXES = ("mm", "abc", " ", "  t/h", ",5", ",000", ".", "..5", "e", "E+", "e-x",
                  "x", "%", "\t", " 5", "-3", "+", "千", "吨", '"', "'")
# Only blanks and tabs may lead a number; other white space ends the reading at 0.
NOISE_PREFIXES = (" ", "  ", "\t", " \t ", "+", "-", "\u3000", "\u00a0", "a", "０", "'", "\n",
                  "\r", "\v", "\f", " \n")


def plain_value(rng: random.Random, field: str) -> str:
    """Mostly the window's list values; otherwise a number of the kind a user would type."""
    listed = {"width": WIDTHS, "speed": SPEEDS, "diameter": DIAMETERS}
    if field in listed and rng.random() < 0.8:
        return rng.choice(listed[field])
    low, high = {
        "width": (250, 2000),
        "speed": (0.1, 7),
        "diameter": (100, 2000),
        "length": (0, rng.choice((10_000, 100_000, 1_000_000, 1_200_000))),
        "capacity": (-100, 10_000),
        "lift": (-60_000, 60_000),
    }[field]
    if field != "speed" and rng.random() < 0.7:
        return str(rng.randint(int(low), int(high)))
    return f"{rng.uniform(low, high):.{rng.randint(0, 4)}f}"


def edge_value(rng: random.Random, field: str) -> str:
    pools = {"width": EDGE_WIDTHS, "speed": EDGE_SPEEDS, "capacity": EDGE_CAPACITIES,
             "length": EDGE_LENGTHS}
    if field in pools:
        return rng.choice(pools[field])
    return rng.choice(TINY_TEXTS + HUGE_TEXTS + ZERO_TEXTS)


_band_limits: dict[tuple[str, str], int | None] = {}


def own_band_limit(texts: dict) -> int | None:
    """The capacity limit of the band that the row's width and speed fall in, if any."""
    key = (texts["width"], texts["speed"])
    if key not in _band_limits:
        inputs = ref.read_inputs(texts)
        # With an endless capacity, the first rule met is the band's own capacity rule.
        rule = ref.check_limits(inputs.width, inputs.speed, math.inf)
        _band_limits[key] = None if rule is None else rule.capacity_limit
    return _band_limits[key]


_around_cache: dict[float, list[str]] = {}


def around_cached(value: float) -> list[str]:
    if value not in _around_cache:
        _around_cache[value] = around(value)
    return _around_cache[value]


def capacity_for_band(rng: random.Random, texts: dict, on_edge: bool) -> str:
    limit = own_band_limit(texts)
    if limit is None:
        return plain_value(rng, "capacity")
    if on_edge:
        return rng.choice(around_cached(float(limit)))
    if rng.random() < 0.5:
        return str(rng.randint(0, limit + limit // 10))
    return f"{rng.uniform(-0.05 * limit, 1.1 * limit):.{rng.randint(0, 4)}f}"


def noisy(rng: random.Random, text: str) -> str:
    choice = rng.randrange(9)
    if choice == 0:
        return rng.choice(NOISE_PREFIXES) + text
    if choice == 1:
        return text + rng.choice(NOISE_SUFFIXES)
    if choice == 2:
        return text.replace(".", ",")
    if choice == 3:
        return f"{float(text):e}" if _is_float(text) else text
    if choice == 4:
        return f"{float(text):.3E}".replace("E+0", "E") if _is_float(text) else text
    if choice == 5:
        return "0" * rng.randint(1, 30) + text
    if choice == 6:
        # long mantissas: more digits than a double holds
        if "." in text:
            return text + "0" * rng.randint(1, 40)
        return text + "." + "9" * rng.randint(1, 40)
    if choice == 7:
        return rng.choice(("+", "-")) + text.lstrip("+-")
    return text[: rng.randint(0, len(text))]


def _is_float(text: str) -> bool:
    try:
        return math.isfinite(float(text))
    except ValueError:
        return False


def generate(rows: int, seed: int) -> list[dict]:
    rng = random.Random(seed)
    out = []
    for index in range(rows):
        texts = {field: plain_value(rng, field) for field in ref.FIELDS}
        texts["capacity"] = capacity_for_band(rng, texts, on_edge=False)
        kind = index % 10
        if kind in (1, 2, 3):  # one or two fields on a bound
            for field in rng.sample(ref.FIELDS, rng.randint(1, 2)):
                texts[field] = edge_value(rng, field)
        elif kind in (4, 5):  # the capacity on its own band's limit
            if rng.random() < 0.3:
                texts["speed"] = rng.choice(EDGE_SPEEDS)
            if rng.random() < 0.3:
                texts["width"] = rng.choice(EDGE_WIDTHS)
            texts["capacity"] = capacity_for_band(rng, texts, on_edge=True)
        elif kind == 6:  # typed-looking texts
            for field in rng.sample(ref.FIELDS, rng.randint(1, 3)):
                texts[field] = noisy(rng, texts[field])
        elif kind == 7:  # zero, huge and tiny numbers
            field = rng.choice(ref.FIELDS)
            texts[field] = rng.choice(ZERO_TEXTS + HUGE_TEXTS + TINY_TEXTS)
            if rng.random() < 0.3:
                texts["speed"] = rng.choice(ZERO_TEXTS + TINY_TEXTS)
        elif kind == 8:  # an empty field now and then, or exponent forms
            if rng.random() < 0.2:
                texts[rng.choice(ref.FIELDS)] = ""
            else:
                field = rng.choice(ref.FIELDS)
                texts[field] = noisy(rng, texts[field]) if rng.random() < 0.5 else \
                    rng.choice(("1e3", "1E3", "1e+3", "8e2", "8.0e+02", "1.6e0", "16e-1",
                                "5e4", "5e", "5e+", "5e-", "5ee2", "5e2.5", "0.5e1x"))
        out.append(texts)
    return out


# --- running korvel-calc ------------------------------------------------------------------


def run_calc(calc: str, rows: list[dict], folder: str) -> list[dict]:
    path = os.path.join(folder, "rows.csv")
    with open(path, "w", newline="", encoding="utf-8") as handle:
        writer = csv.writer(handle)
        writer.writerow(ref.FIELDS)
        for texts in rows:
            writer.writerow([texts[field] for field in ref.FIELDS])
    completed = subprocess.run([calc, "--csv", path], capture_output=True, check=False)
    if completed.returncode != 0:
        sys.stderr.write(completed.stderr.decode("utf-8", "replace")[-4000:])
        raise SystemExit(f"korvel-calc exited with status {completed.returncode}")
    # Not str.splitlines(): it would also break at \v, \f and other separators in a field.
    reader = csv.DictReader(io.StringIO(completed.stdout.decode("utf-8"), newline=""))
    # The notes column, last, says what the figures rest on; the model does not write notes.
    expected_header = list(ref.FIELDS) + list(OUTPUT_COLUMNS) + ["notes"]
    if reader.fieldnames != expected_header:
        raise SystemExit(f"korvel-calc header {reader.fieldnames}, want {expected_header}")
    return list(reader)


def compare(rows: list[dict], outputs: list[dict]) -> list[tuple[int, dict, dict, dict]]:
    mismatches = []
    if len(outputs) != len(rows):
        print(f"korvel-calc wrote {len(outputs)} rows for {len(rows)} input rows")
    for index, texts in enumerate(rows):
        want = dict(texts)
        want.update(ref.calculate(texts)._asdict())
        got = outputs[index] if index < len(outputs) else {}
        if any(got.get(column) != want[column] for column in want):
            mismatches.append((index, texts, want, got))
    if len(outputs) > len(rows):
        mismatches.append((len(rows), {}, {}, outputs[len(rows)]))
    return mismatches


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--calc", help="path of korvel-calc")
    parser.add_argument("--anchors-only", action="store_true")
    parser.add_argument("--rows", type=int, default=200_000)
    parser.add_argument("--seed", type=int, default=20250)
    parser.add_argument("--keep", help="folder to keep the generated CSV in")
    args = parser.parse_args()

    if not run_anchors():
        return 1
    if args.anchors_only:
        return 0
    if not args.calc:
        parser.error("--calc is needed unless --anchors-only is given")

    rows = generate(int(os.environ.get("KORVEL_DIFFERENTIAL_ROWS", args.rows)), args.seed)
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
        outputs = run_calc(args.calc, rows, args.keep)
    else:
        with tempfile.TemporaryDirectory() as folder:
            outputs = run_calc(args.calc, rows, folder)
    mismatches = compare(rows, outputs)
    for index, texts, want, got in mismatches[:20]:
        print(f"row {index + 1}: input {[texts.get(f) for f in ref.FIELDS]}")
        print(f"  reference  : {[want.get(c) for c in OUTPUT_COLUMNS]}")
        print(f"  korvel-calc: {[got.get(c) for c in list(ref.FIELDS) + list(OUTPUT_COLUMNS)]}")
    print(f"differential: {len(rows)} rows, {len(mismatches)} mismatches")
    return 1 if mismatches else 0


if __name__ == "__main__":
    sys.exit(main())
