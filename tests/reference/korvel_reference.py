"""Independent model of Korvel's calculation, used to cross-check korvel-calc.

Written apart from the C++ library on purpose: a fault in either one shows up as a
difference between the two. Standard library only. Every number the program keeps in
single precision is held here as a Python float that has gone through `to_single`, so a
comparison of two such floats is a comparison of two single-precision numbers, and each
arithmetic step on them is one double-precision operation, as in the program.
"""

from __future__ import annotations

import math
import re
import struct
from dataclasses import dataclass
from typing import NamedTuple, Optional

MISSING_MESSAGE = "参数不全，请重输"
OUT_OF_RANGE_INPUT = "输入数值超出范围"
ZERO_SPEED = "带速不能为零"
OUT_OF_RANGE_RESULT = "计算结果超出范围"

INT32_MIN = -(2**31)
INT32_MAX = 2**31 - 1

# The six fields, in the order korvel-calc's CSV columns carry them.
FIELDS = ("width", "speed", "diameter", "length", "capacity", "lift")
# Emptiness is tested in the window's field order: Text1, Text2, Text3, Combo1, Combo2, Combo3.
COMPLETENESS_ORDER = ("length", "capacity", "lift", "speed", "width", "diameter")


# --- number conversions ---------------------------------------------------------------

# Blanks and tabs may lead; then an optional sign, digits with at most one point (at least
# one digit somewhere), and an exponent only when it carries at least one digit. Only ASCII
# digits count: `\d` would also take other scripts' digits.
_NUMBER = re.compile(r"[ \t]*([+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?)")


def text_to_number(text: str) -> float:
    """The leading decimal number of `text` as a double; 0 when there is none."""
    match = _NUMBER.match(text)
    if match is None:
        return 0.0
    # float() rounds a decimal string correctly to the nearest double, overflowing to inf.
    return float(match.group(1))


# Halfway between the largest single (2**128 - 2**104) and 2**128: from here on,
# round-to-nearest-even gives infinity.
_SINGLE_OVERFLOW = 2.0**128 - 2.0**103


def to_single(value: float) -> float:
    """Rounds a double to the nearest single-precision value, ties to even."""
    if math.isnan(value) or math.isinf(value):
        return value
    if abs(value) >= _SINGLE_OVERFLOW:
        return math.copysign(math.inf, value)
    return struct.unpack("f", struct.pack("f", value))[0]


def round_to_int32(value: float) -> Optional[int]:
    """Nearest integer, ties to even; None when it does not fit in 32 bits."""
    if not math.isfinite(value):
        return None
    rounded = round(value)  # Python's round() on a float is exact and ties to even
    return rounded if INT32_MIN <= rounded <= INT32_MAX else None


def single_to_text(value: float) -> str:
    """At most 7 significant digits, as C's "%.7g"; a negative zero prints as 0."""
    if value == 0.0:
        return "0"
    return "%.7g" % value


def int32_to_text(value: int) -> str:
    return str(value)


# --- limit rules ----------------------------------------------------------------------

SONG = "宋体"
XINGKAI = "华文行楷"


class LimitRule(NamedTuple):
    number: int
    width_op: str
    width: float
    speed_op: Optional[str]  # None: no speed test
    speed: Optional[float]
    capacity_limit: Optional[int]  # None: no capacity test
    message: Optional[str]  # None: the capacity message of capacity_limit
    font_size: int
    font_face: str
    indent: int


def _r(number, width_op, width, speed_op, speed, limit, message, size, face=SONG, indent=0):
    return LimitRule(number, width_op, width, speed_op, speed, limit, message, size, face, indent)


SPEED_25 = "此规格带速应在2.5m/s内"
SPEED_315 = "此规格带速应在3.15m/s内"
SPEED_40 = "此规格带速应在4.0m/s内"
SPEED_5 = "此规格带速应在5m/s内"
NOT_SUPPORTED_LE = "此种规格，目前暂不支持了"
NOT_SUPPORTED = "此种规格，目前暂不支持"

LIMIT_RULES = (
    _r(1, "<", 300, None, None, None, "此规格输未在内", 15),
    # up to 500 mm; rule 2 takes exactly 500
    _r(2, "==", 500, "<=", 0.8, 69, None, 15),
    _r(3, "<=", 500, "<=", 1, 87, None, 15),
    _r(4, "<=", 500, "<=", 1.25, 108, None, 15),
    _r(5, "<=", 500, "<=", 1.6, 139, None, 15),
    _r(6, "<=", 500, "<=", 2, 174, None, 15),
    _r(7, "<=", 500, "<=", 2.5, 217, None, 15),
    _r(8, "<=", 500, ">", 2.5, None, SPEED_25, 13),
    # up to 650 mm
    _r(9, "<=", 650, "<=", 0.8, 127, None, 15),
    _r(10, "<=", 650, "<=", 1, 159, None, 15),
    _r(11, "<=", 650, "<=", 1.25, 198, None, 15),
    _r(12, "<=", 650, "<=", 1.6, 254, None, 15),
    _r(13, "<=", 650, "<=", 2, 318, None, 15),
    _r(14, "<=", 650, "<=", 2.5, 397, None, 15),
    _r(15, "<=", 650, ">", 2.5, None, SPEED_25, 13),
    # up to 800 mm
    _r(16, "<=", 800, "<=", 0.8, 198, None, 15),
    _r(17, "<=", 800, "<=", 1, 248, None, 15),
    _r(18, "<=", 800, "<=", 1.25, 310, None, 15),
    _r(19, "<=", 800, "<=", 1.6, 397, None, 15),
    _r(20, "<=", 800, "<=", 2, 496, None, 15),
    _r(21, "<=", 800, "<=", 2.5, 620, None, 15),
    _r(22, "<=", 800, "<=", 3.15, 781, None, 15),
    _r(23, "<=", 800, ">", 3.15, None, SPEED_315, 13),
    # up to 1000 mm
    _r(24, "<=", 1000, "<=", 0.8, 324, None, 15),
    _r(25, "<=", 1000, "<=", 1, 405, None, 15),
    _r(26, "<=", 1000, "<=", 1.25, 507, None, 15),
    _r(27, "<=", 1000, "<=", 1.6, 649, None, 15),
    _r(28, "<=", 1000, "<=", 2, 811, None, 15),
    _r(29, "<=", 1000, "<=", 2.5, 1014, None, 15),
    _r(30, "<=", 1000, "<=", 3.15, 1278, None, 15),
    _r(31, "<=", 1000, "<=", 4, 1622, None, 15),
    _r(32, "<=", 1000, ">", 4, None, SPEED_40, 13),
    # up to 1200 mm; the lowest band ends at 1
    _r(33, "<=", 1200, "<=", 1, 593, None, 15),
    _r(34, "<=", 1200, "<=", 1.25, 742, None, 15),
    _r(35, "<=", 1200, "<=", 1.6, 951, None, 15),
    _r(36, "<=", 1200, "<=", 2, 1188, None, 14),
    _r(37, "<=", 1200, "<=", 2.5, 1486, None, 14),
    _r(38, "<=", 1200, "<=", 3.15, 1872, None, 14),
    _r(39, "<=", 1200, "<=", 4, 2377, None, 14),
    _r(40, "<=", 1200, "<=", 5, 2971, None, 14),
    _r(41, "<=", 1200, ">", 5, None, SPEED_5, 13),
    # up to 1400 mm; the lowest band ends at 1
    _r(42, "<=", 1400, "<=", 1, 825, None, 14),
    _r(43, "<=", 1400, "<=", 1.25, 1032, None, 14),
    _r(44, "<=", 1400, "<=", 1.6, 1321, None, 14),
    _r(45, "<=", 1400, "<=", 2, 1652, None, 14),
    _r(46, "<=", 1400, "<=", 2.5, 2065, None, 14),
    _r(47, "<=", 1400, "<=", 3.15, 2602, None, 14),
    _r(48, "<=", 1400, "<=", 4, 3304, None, 14),
    _r(49, "<=", 1400, "<=", 5, 4130, None, 14),
    _r(50, "<=", 1400, ">", 5, None, SPEED_5, 13),
    # up to 1600 mm; the advice takes every width from 1600 up below 2 m/s
    _r(51, ">=", 1600, "<", 2, None, "你还是用带宽1400的吧", 15, SONG, 2),
    _r(52, "<=", 1600, "==", 2, 2186, None, 14),
    _r(53, "<=", 1600, "<=", 2.5, 2733, None, 14),
    _r(54, "<=", 1600, "<=", 3.15, 3444, None, 15),
    _r(55, "<=", 1600, "<=", 4, 4373, None, 14),
    _r(56, "<=", 1600, "<=", 5, 5466, None, 14),
    _r(57, "<=", 1600, ">", 5, None, NOT_SUPPORTED_LE, 15, XINGKAI),
    # up to 1800 mm
    _r(58, "<=", 1800, "<=", 2, 2795, None, 14),
    _r(59, "<=", 1800, "<=", 2.5, 3494, None, 14),
    _r(60, "<=", 1800, "<=", 3.15, 4403, None, 14),
    _r(61, "<=", 1800, "<=", 4, 5591, None, 14),
    _r(62, "<=", 1800, "<=", 5, 6989, None, 14),
    _r(63, "<=", 1800, "<=", 6.5, 9083, None, 14),
    _r(64, "<=", 1800, ">", 6.5, None, NOT_SUPPORTED_LE, 15, XINGKAI),
    # above the widest group
    _r(65, ">", 1800, None, None, None, NOT_SUPPORTED, 15, XINGKAI),
)
assert len(LIMIT_RULES) == 65
assert all(rule.number == index + 1 for index, rule in enumerate(LIMIT_RULES))


def rule_message(rule: LimitRule) -> str:
    if rule.message is not None:
        return rule.message
    return "此规格输送量不大于%dT" % rule.capacity_limit


_COMPARE = {
    "<": lambda a, b: a < b,
    "<=": lambda a, b: a <= b,
    "==": lambda a, b: a == b,
    ">=": lambda a, b: a >= b,
    ">": lambda a, b: a > b,
}


# Bounds rounded to single once, so that a typed "0.8" equals the bound 0.8.
_COMPILED_RULES = tuple(
    (
        rule,
        _COMPARE[rule.width_op],
        to_single(rule.width),
        None if rule.speed_op is None else _COMPARE[rule.speed_op],
        None if rule.speed is None else to_single(rule.speed),
        None if rule.capacity_limit is None else to_single(rule.capacity_limit),
    )
    for rule in LIMIT_RULES
)


def check_limits(width: float, speed: float, capacity: float) -> Optional[LimitRule]:
    """The first matching rule, or None. The three values are already single precision."""
    for rule, width_test, width_bound, speed_test, speed_bound, limit in _COMPILED_RULES:
        if not width_test(width, width_bound):
            continue
        if speed_test is not None and not speed_test(speed, speed_bound):
            continue
        if limit is not None and not capacity > limit:
            continue
        return rule
    return None


# --- drive result ---------------------------------------------------------------------

# (lowest width in mm, moving mass G), tested from the top.
MOVING_MASS = ((1800, 120), (1600, 105), (1400, 85), (1200, 70), (1000, 56), (800, 40), (650, 28))
MOVING_MASS_OTHERWISE = 17

# (shortest length in m, coefficient K), tested from the top.
LENGTH_COEFFICIENT = (
    (900, 1.08), (800, 1.11), (700, 1.13), (600, 1.17), (500, 1.2), (400, 1.35),
    (300, 1.33), (250, 1.38), (200, 1.47), (160, 1.59), (125, 1.65), (100, 1.8),
    (80, 1.9), (63, 2), (50, 2.2), (40, 2.4), (32, 2.6), (25, 2.9), (20, 3.2),
    (16, 3.6), (10, 4.1), (9, 4.5), (8, 5.1), (6, 5.9), (5, 6.6), (4, 7.6),
)  # fmt: skip
LENGTH_COEFFICIENT_OTHERWISE = 9


def moving_mass(width: float) -> float:
    for lowest, value in MOVING_MASS:
        if width >= to_single(lowest):
            return to_single(value)
    return to_single(MOVING_MASS_OTHERWISE)


def length_coefficient(length: float) -> float:
    for shortest, value in LENGTH_COEFFICIENT:
        if length >= to_single(shortest):
            return to_single(value)
    return to_single(LENGTH_COEFFICIENT_OTHERWISE)


class DriveTerms(NamedTuple):
    g: float
    k: float
    m: float
    n: float
    z: float
    power: float  # rounded to single; may be infinite
    torque: Optional[int]  # None when out of the 32-bit range
    force: Optional[int]


def drive_terms(inputs: "Inputs") -> DriveTerms:
    """Every step of the drive computation, each one double operation in this order."""
    g = moving_mass(inputs.width)
    k = length_coefficient(inputs.length)
    m = ((g * 3.6) * inputs.speed) + inputs.capacity
    n = ((k * to_single(0.03)) * inputs.length) / 367.0
    z = (inputs.lift * inputs.capacity) / 367.0
    power = to_single((m * n) + z)
    torque = force = None
    if math.isfinite(power):
        torque = round_to_int32((((inputs.diameter * power) / inputs.speed) * 500.0) * 0.93)
        force = round_to_int32(((power / inputs.speed) * 1000.0) * 0.93)
    return DriveTerms(g, k, m, n, z, power, torque, force)


# --- one calculation ------------------------------------------------------------------


class Answer(NamedTuple):
    outcome: str  # result, missing, limit or error
    rule: str  # "1".."65" for limit, else ""
    message: str
    power_kw: str
    torque_nm: str
    force_n: str


@dataclass(frozen=True)
class Inputs:
    width: float
    speed: float
    capacity: float
    length: float
    lift: float
    diameter: float


def read_inputs(texts: dict) -> Inputs:
    return Inputs(
        width=to_single(text_to_number(texts["width"])),
        speed=to_single(text_to_number(texts["speed"])),
        capacity=to_single(text_to_number(texts["capacity"])),
        length=to_single(text_to_number(texts["length"]) / 1000.0),
        lift=to_single(text_to_number(texts["lift"]) / 1000.0),
        diameter=to_single(text_to_number(texts["diameter"]) / 1000.0),
    )


def _error(message: str) -> Answer:
    return Answer("error", "", message, "", "", "")


def calculate(texts: dict) -> Answer:
    """The answer for one row of the six field texts (keys as in FIELDS)."""
    inputs = read_inputs(texts)
    if any(texts[name] == "" for name in COMPLETENESS_ORDER):
        return Answer("missing", "", MISSING_MESSAGE, "", "", "")
    # Width, speed and capacity must be numbers for the limit rules; length, lift and
    # diameter only for the drive computation, so a matching rule comes first for them.
    if not all(math.isfinite(getattr(inputs, name)) for name in ("width", "speed", "capacity")):
        return _error(OUT_OF_RANGE_INPUT)
    rule = check_limits(inputs.width, inputs.speed, inputs.capacity)
    if rule is not None:
        return Answer("limit", str(rule.number), rule_message(rule), "", "", "")
    if not all(math.isfinite(getattr(inputs, name)) for name in ("length", "lift", "diameter")):
        return _error(OUT_OF_RANGE_INPUT)
    if inputs.speed == 0.0:
        return _error(ZERO_SPEED)
    drive = drive_terms(inputs)
    if drive.torque is None or drive.force is None:  # also when the power is infinite
        return _error(OUT_OF_RANGE_RESULT)
    return Answer(
        "result",
        "",
        "",
        single_to_text(drive.power),
        int32_to_text(drive.torque),
        int32_to_text(drive.force),
    )
