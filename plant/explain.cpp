/*
 * Writes the working of one calculation as text lines, the four extra columns of a plant-list row,
 * and the limit rules as a Markdown table. Every figure is read from a Working, or worked again
 * through the calculation's own functions; nothing here changes a result. A Block carries the
 * chosen Digits and gathers the lines. WorkingText picks which groups of lines follow the inputs,
 * by the outcome's kind. Single-precision figures and double-precision steps each pass through one
 * helper that switches between the engineering form and the exact form.
 */
#include "plant/explain.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

#include "calc/numbers.h"

namespace korvel::plant {
namespace {

// Figures in one of the two forms of Digits; P, T and F always as the panel writes them.
std::string Written(double value, std::chars_format format, int precision) {
    // to_chars writes no terminator, so the string is built up to the returned end. On a failure,
    // such as a buffer too small, an empty string comes back and the figure is left blank rather
    // than cut short.
    std::array<char, 64> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, precision);
    return error == std::errc{} ? std::string(buffer.data(), end) : std::string();
}

std::string ExactSingle(float value) {
    // The float widens to double with no change, and 9 significant digits are enough to tell any
    // two floats apart, so the value as held shows in full.
    return Written(value, std::chars_format::general, 9);
}

std::string ExactDouble(double value) {
    std::array<char, 64> buffer{};
    // With no format and no precision, to_chars writes the shortest text that reads back to the
    // same double.
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return error == std::errc{} ? std::string(buffer.data(), end) : std::string();
}

// Seven significant digits, as the panel writes the power: enough for a drum speed.
std::string Seven(double value) {
    return Written(value, std::chars_format::general, 7);
}

std::string Single(float value, Digits digits) {
    // Engineering single figures go to SingleToText, the panel's own form; only Exact goes through
    // to_chars.
    return digits == Digits::Exact ? ExactSingle(value) : SingleToText(value);
}

std::string Double(double value, Digits digits) {
    // Engineering doubles are cut to 7 significant digits by Seven.
    return digits == Digits::Exact ? ExactDouble(value) : Seven(value);
}

// A text as given, in double quotes; control characters, quotes and backslashes escaped so
// that one field cannot break the block's lines.
std::string Quoted(std::string_view text) {
    // Bytes at or above 0x80 are copied unchanged, so UTF-8 characters in a field pass through
    // whole. For example, a tab (0x09) becomes \x09, and a"b becomes a\"b.
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            std::array<char, 8> hex{};
            std::snprintf(hex.data(), hex.size(), "\\x%02X", byte);
            out += hex.data();
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

// Each enumerator has its case; the return after the switch covers a value outside them.
std::string_view Symbol(Comparison op) {
    switch (op) {
        case Comparison::Any:
            return "";
        case Comparison::Less:
            return "<";
        case Comparison::AtMost:
            return "≤";
        case Comparison::Equal:
            return "=";
        case Comparison::AtLeast:
            return "≥";
        case Comparison::Greater:
            return ">";
    }
    return "";
}

// "≤ 0.8"; empty for no test.
std::string Bound(Test test) {
    if (test.op == Comparison::Any) {
        return {};
    }
    return std::string(Symbol(test.op)) + " " + SingleToText(test.bound);
}

// "B ≤ 800, v ≤ 1.6": the rule's width and speed tests.
std::string Tests(const LimitRule& rule) {
    // The width test is written for every rule; the speed part is added only when the rule tests
    // speed.
    std::string text = "B " + Bound(rule.widthTest);
    if (rule.speedTest.op != Comparison::Any) {
        text += ", v " + Bound(rule.speedTest);
    }
    return text;
}

// "带宽 belt width"
std::string Name(const FieldRecord& names) {
    return std::string(names.caption) + " " + std::string(names.english);
}

// Gathers the block's text line by line and writes every figure in one Digits form, so all lines
// of a block agree. Line returns the block for chaining. Take moves the text out, and WorkingText
// calls it once, at the end.
class Block {
  public:
    explicit Block(Digits digits) : digits_(digits) {}

    std::string Single(float value) const { return plant::Single(value, digits_); }
    std::string Double(double value) const { return plant::Double(value, digits_); }

    // One line: "中文 english  <rest>".
    Block& Line(std::string_view chinese, std::string_view english, std::string_view rest) {
        text_.append(chinese).append(" ").append(english).append("  ").append(rest);
        text_ += '\n';
        return *this;
    }
    std::string Take() { return std::move(text_); }

  private:
    Digits digits_;
    std::string text_;
};

void InputLines(Block& block, const InputTexts& texts, const Working& working) {
    for (const FieldRecord& names : kFields) {
        // Each FieldRecord names its text and its value as pointers to members, so one loop serves
        // all six inputs, in kFields' order.
        const std::string_view text = texts.*names.text;
        const float value = working.inputs.*names.value;
        // Length, lift and diameter are typed in mm and carried in m.
        const bool millimetres = names.valueUnit == "m";
        std::string rest(names.symbol);
        // An empty text shows no value. A non-finite value shows its text with "beyond single
        // precision" in place of a figure.
        if (text.empty()) {
            rest += ": empty";
        } else {
            rest += std::isfinite(value)
                        ? " = " + block.Single(value) + " " + std::string(names.valueUnit)
                        : std::string(": beyond single precision");
            // The typed text is always quoted beside the value, so the entry can be checked
            // against the figure used.
            rest += "  (text " + Quoted(text) + (millimetres ? ", in mm)" : ")");
        }
        block.Line(names.caption, names.english, rest);
    }
}

void LimitLines(Block& block, const Working& working) {
    const Calculation& calculation = working.calculation;
    // A matched rule ends the working: calculation.rule must be non-null for this kind, and no
    // power lines follow it.
    if (calculation.kind == OutcomeKind::Limit) {
        const LimitRule& rule = *calculation.rule;
        std::string check = "rule " + std::to_string(rule.number) + ": " + Tests(rule);
        // A rule with a capacity limit also shows the capacity that broke it, e.g. "rule 12: B ≤
        // 800, v ≤ 1.6, Q = 250 > 200 t/h" for made-up figures.
        if (rule.HasCapacityLimit()) {
            check += ", Q = " + block.Single(working.inputs.capacity) + " > " +
                     std::to_string(rule.capacityLimit) + " t/h";
        }
        block.Line("限制规则", "limit rule", check);
        block.Line("提示", "message", LimitMessage(rule) + "  (" + LimitGloss(rule) + ")");
        return;
    }
    // With no rule matched, the governing rule, when the working names one, is reported with its
    // capacity allowance; a null one writes no line.
    if (const LimitRule* rule = working.governingRule) {
        std::string check = "none of the 65 matched";
        if (rule->HasCapacityLimit()) {
            check += "; rule " + std::to_string(rule->number) + " (" + Tests(*rule) +
                     ") allows Q = " + block.Single(working.inputs.capacity) + " ≤ " +
                     std::to_string(rule->capacityLimit) + " t/h";
        }
        block.Line("限制规则", "limit rules", check);
    }
}

void MissingLines(Block& block, const Working& working) {
    std::string empty;
    for (const FieldRecord& names : kFields) {
        // Empty fields are named in kFields' order, joined by commas.
        if (working.empty[static_cast<std::size_t>(names.field)]) {
            empty += (empty.empty() ? "" : ", ") + Name(names);
        }
    }
    block.Line("缺少", "missing",
               "empty fields: " + empty + "; no limit rule and no power is worked out");
}

// "800 ≤ B < 1000 mm", "B < 650 mm", "B ≥ 1800 mm".
std::string Band(const TableBand& band, std::string_view symbol, std::string_view unit) {
    std::string text;
    // An infinite `below` marks the top band and an infinite `from` the bottom band. The top test
    // comes first, so a band open at both ends would be written in the top form.
    if (!std::isfinite(band.below)) {
        text = std::string(symbol) + " ≥ " + SingleToText(band.from);
    } else if (!std::isfinite(band.from)) {
        text = std::string(symbol) + " < " + SingleToText(band.below);
    } else {
        text = SingleToText(band.from) + " ≤ " + std::string(symbol) + " < " +
               SingleToText(band.below);
    }
    return text + " " + std::string(unit);
}

// G, K and the parts of the power, in the calculation's order, up to P.
void PowerLines(Block& block, const Working& working) {
    const DriveWorking& drive = working.drive;
    // G's line names the width band it came from and K's line the length band, so each table value
    // can be looked up.
    block.Line("移动质量", "moving mass per metre",
               "G = " + block.Single(drive.movingMass) + " kg/m  (belt-width band " +
                   Band(working.massBand, "B", "mm") + ")");
    block.Line("长度系数", "length coefficient",
               "K = " + block.Single(drive.lengthCoefficient) + "  (length band " +
                   Band(working.lengthBand, "L", "m") + ")");
    // LengthCoefficientRise gives a value only for a length where the table rises; the note then
    // names the bands below, at and above it, each with its K.
    if (const std::optional<CoefficientRise> rise = LengthCoefficientRise(working.inputs.length)) {
        // The table rises here: a checker comparing with a longer conveyor is told why.
        block.Line("长度系数说明", "length coefficient note",
                   "K = " + block.Single(rise->band.value) + " for " + Band(rise->band, "L", "m") +
                       " rises above the " + block.Single(rise->below.value) + " of " +
                       Band(rise->below, "L", "m") + ", and " + Band(rise->above, "L", "m") +
                       " takes " + block.Single(rise->above.value) +
                       ": this conveyor needs more power than one a little longer; the method's "
                       "table is kept as it is");
    }
    block.Line("载荷", "load", "M = G·3.6·v + Q = " + block.Double(drive.load) + " t/h");
    block.Line("长度项", "length term", "N = K·0.03·L / 367 = " + block.Double(drive.lengthTerm));
    // M·N is multiplied here from the two stored steps rather than read from the working.
    block.Line("乘积", "product", "M·N = " + block.Double(drive.load * drive.lengthTerm) + " kW");
    block.Line("提升项", "lift term", "Z = H·Q / 367 = " + block.Double(drive.liftTerm) + " kW");
}

void ResultLines(Block& block, const Working& working) {
    const DriveWorking& drive = working.drive;
    const DriveResult& result = working.calculation.result;
    // P is written by SingleToText whatever the Digits, because the result is the float the panel
    // shows.
    block.Line("功率", "drive power",
               "P = M·N + Z = " + SingleToText(result.power) +
                   " kW  (rounded to single precision, as the panel writes it)");
    block.Line("转矩", "drum torque",
               "T = D·P/v · 500 · 0.93 = " + block.Double(drive.torque) + " N·m, rounded " +
                   Int32ToText(result.torque) + " N·m");
    block.Line("驱动力", "circumferential drive force",
               "F = P/v · 1000 · 0.93 = " + block.Double(drive.force) + " N, rounded " +
                   Int32ToText(result.force) + " N");
    block.Line("滚筒转速", "drum speed",
               working.drumSpeed ? "n = 60·v / (π·D) = " + Seven(*working.drumSpeed) + " rpm"
                                 : std::string("n = 60·v / (π·D): none for D = 0"));
    std::string rating;
    switch (working.rating.kind) {
        case RatingKind::Rated:
            rating = SingleToText(working.rating.output) +
                     " kW  (the smallest of the IEC 60072-1 series at least P, no margin added)";
            break;
        case RatingKind::BeyondSeries:
            rating = "none: P is beyond the IEC 60072-1 series, which ends at 315 kW";
            break;
        case RatingKind::NoPower:
            rating = "none: P ≤ 0, the load drives the belt, and no motor output follows from P";
            break;
    }
    block.Line("标准电机功率", "standard motor output", rating);
    block.Line("说明", "note",
               "P is the power at the drum by this method, with no motor margin; T and F "
               "include the method's factor 0.93");
}

void ErrorLines(Block& block, const Working& working) {
    const std::string message = MessageText(working.calculation);
    std::string why;
    // For an input out of range, the symbols of every non-finite input are joined. No power lines
    // are written, because no step was worked.
    if (working.calculation.message == MessageId::InputOutOfRange) {
        for (const FieldRecord& names : kFields) {
            if (!std::isfinite(working.inputs.*names.value)) {
                why += (why.empty() ? "" : ", ") + std::string(names.symbol);
            }
        }
        why += " beyond single precision";
    } else if (working.calculation.message == MessageId::ZeroSpeed) {
        // For a zero speed and for a result out of range, G, K, M, N and Z were worked, so they
        // are written before the error.
        PowerLines(block, working);
        why = "v = 0: the torque and the force would divide by it";
    } else if (working.calculation.message == MessageId::ResultOutOfRange) {
        PowerLines(block, working);
        const DriveWorking& drive = working.drive;
        // A finite P means T or F overflowed the 32-bit integers they are rounded to. A non-finite
        // P means the sum itself overflowed a float.
        why = std::isfinite(drive.power)
                  ? "P = " + SingleToText(drive.power) + " kW, T = " + block.Double(drive.torque) +
                        " N·m, F = " + block.Double(drive.force) + " N: beyond the 32-bit range"
                  : "P = M·N + Z is beyond single precision";
    }
    // Any other message is written bare, with no reason in brackets.
    block.Line("错误", "error", why.empty() ? message : message + "  (" + why + ")");
}

}  // namespace

std::string WorkingText(const InputTexts& texts, const Working& working, Digits digits) {
    Block block(digits);
    block.Line("计算过程", "working",
               "(inputs as single-precision values; steps in double precision)");
    InputLines(block, texts, working);
    // Error and Result both begin with LimitLines, so the governing rule comes before the power
    // steps. Missing has no limit lines, since no check was made.
    switch (working.calculation.kind) {
        case OutcomeKind::Missing:
            MissingLines(block, working);
            break;
        case OutcomeKind::Limit:
            LimitLines(block, working);
            break;
        case OutcomeKind::Error:
            LimitLines(block, working);
            ErrorLines(block, working);
            break;
        case OutcomeKind::Result:
            LimitLines(block, working);
            PowerLines(block, working);
            ResultLines(block, working);
            break;
    }
    return block.Take();
}

void AppendColumns(std::string& out, const ConveyorInputs& inputs, const Calculation& calculation,
                   Digits digits) {
    // A row with no result still gets four empty fields, so every row has as many fields as
    // kColumnNames names.
    if (calculation.kind != OutcomeKind::Result) {
        out += ",,,,";
        return;
    }
    out += ',';
    // G and K are worked again from the inputs, through the same functions the working uses.
    out += Single(MovingMass(inputs.width), digits);
    out += ',';
    out += Single(LengthCoefficient(inputs.length), digits);
    out += ',';
    // With no n, as for a drum diameter of 0, the field stays empty between its commas.
    if (const std::optional<double> speed = DrumSpeed(inputs.speed, inputs.diameter)) {
        out += digits == Digits::Exact ? ExactDouble(*speed) : Seven(*speed);
    }
    out += ',';
    // Only a Rated output is written, and always in SingleToText form, whatever the Digits.
    if (const MotorRating rating = StandardMotorRating(calculation.result.power);
        rating.kind == RatingKind::Rated) {
        out += SingleToText(rating.output);
    }
}

std::string LimitRuleTable() {
    std::string table =
        "| No. | Width B (mm) | Speed v (m/s) | Capacity Q (t/h) | Message | English |\n"
        "|---|---|---|---|---|---|\n";
    // One row per rule, in kLimitRules' order. A missing speed test reads "any", and so does the
    // capacity of a rule with no capacity limit.
    for (const LimitRule& rule : kLimitRules) {
        const std::string speed = Bound(rule.speedTest);
        table += "| " + std::to_string(rule.number) + " | " + Bound(rule.widthTest) + " | " +
                 (speed.empty() ? "any" : speed) + " | " +
                 (rule.HasCapacityLimit() ? "> " + std::to_string(rule.capacityLimit) : "any") +
                 " | " + LimitMessage(rule) + " | " + LimitGloss(rule) + " |\n";
    }
    return table;
}

}  // namespace korvel::plant
