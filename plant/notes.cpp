#include "plant/notes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>

#include "calc/numbers.h"
#include "calc/working.h"

namespace korvel::plant {
namespace {

std::string_view TrimBlanks(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Characters that a spreadsheet cell shows as nothing or as a blank: soft hyphen, no-break
// and other spaces, zero-width characters and direction marks, word joiners, the
// byte-order mark, the ideographic space.
bool IsInvisible(std::uint32_t c) {
    return c == 0xA0 || c == 0xAD || (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
           (c >= 0x2060 && c <= 0x2064) || c == 0x3000 || c == 0xFEFF;
}

// The code point of a well-formed UTF-8 sequence at `at` and its length; length 0 for a
// byte that begins none.
std::uint32_t Decode(std::string_view text, std::size_t at, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || at + length > text.size()) {
        length = 0;
        return 0;
    }
    std::uint32_t code = length == 1 ? lead : lead & (0x7FU >> length);
    for (std::size_t k = 1; k < length; ++k) {
        code = (code << 6U) | (static_cast<unsigned char>(text[at + k]) & 0x3FU);
    }
    return code;
}

std::string Hex(const char* format, std::uint32_t value) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), format, static_cast<unsigned>(value));
    return text.data();
}

}  // namespace

bool IsWhollyNumber(std::string_view text) {
    text = TrimBlanks(text);
    const std::size_t length = ReadLeadingNumber(text).length;
    return length != 0 && length == text.size();
}

bool HoldsInvisible(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        std::size_t length = 0;
        if (IsInvisible(Decode(text, at, length))) {
            return true;
        }
        at += length == 0 ? 1 : length;
    }
    return false;
}

std::string Shown(std::string_view text) {
    constexpr std::size_t kMostBytes = 40;
    std::string shown;
    std::size_t i = 0;
    while (i < text.size() && shown.size() < kMostBytes) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            shown += Hex("\\x%02X", c);
            ++i;
            continue;
        }
        if (c < 0x80) {
            shown += static_cast<char>(c);
            ++i;
            continue;
        }
        std::size_t length = 0;
        const std::uint32_t code = Decode(text, i, length);
        if (length == 0) {
            shown += static_cast<char>(c);
            ++i;
            continue;
        }
        if (IsInvisible(code)) {
            shown += Hex("\\u%04X", code);
        } else {
            shown.append(text.substr(i, length));
        }
        i += length;
    }
    if (i < text.size()) {
        shown += "...";
    }
    return shown;
}

std::string NumberRead(std::string_view text) {
    std::array<char, 32> digits{};
    const double value = TextToNumber(text) + 0.0;  // -0 shows as 0
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    return std::string(digits.data(), written.ptr);
}

std::string MetresToMillimetres(std::string_view text) {
    const std::size_t length = ReadLeadingNumber(text).length;
    if (length == 0) {
        return std::string(text);
    }
    std::string_view number = TrimBlanks(text.substr(0, length));
    std::string sign;
    if (number.front() == '+' || number.front() == '-') {
        sign = number.front() == '-' ? "-" : "";
        number.remove_prefix(1);
    }
    const std::size_t e = number.find_first_of("eE");
    if (e != std::string_view::npos) {
        // An exponent of more digits than an int holds gives 0 or infinity either way.
        const std::string_view exponent = number.substr(e + 1);
        int value = 0;
        const char* begin = exponent.data() + (exponent.front() == '+' ? 1 : 0);
        const auto [end, error] = std::from_chars(begin, exponent.data() + exponent.size(), value);
        if (error != std::errc{} || end != exponent.data() + exponent.size() || value > 100000 ||
            value < -100000) {
            return std::string(text.substr(0, length));
        }
        return sign + std::string(number.substr(0, e + 1)) + std::to_string(value + 3);
    }
    const std::size_t point = number.find('.');
    std::string whole(number.substr(0, point));
    std::string fraction(point == std::string_view::npos ? "" : number.substr(point + 1));
    fraction.resize(std::max<std::size_t>(fraction.size(), 3), '0');
    whole += fraction.substr(0, 3);
    fraction.erase(0, 3);
    const std::size_t firstDigit = whole.find_first_not_of('0');
    whole.erase(0, firstDigit == std::string::npos ? whole.size() - 1 : firstDigit);
    if (whole.empty()) {
        whole = "0";
    }
    return sign + whole + (fraction.empty() ? "" : "." + fraction);
}

void RowNotes::Clear() {
    warnings_.clear();
    infos_.clear();
    warningCount_ = 0;
    infoCount_ = 0;
}

void RowNotes::Add(NoteLevel level, std::string_view chinese, std::string_view english) {
    std::string& notes = level == NoteLevel::Warning ? warnings_ : infos_;
    std::size_t& count = level == NoteLevel::Warning ? warningCount_ : infoCount_;
    if (count++ > 0) {
        notes += kNoteSeparator;
    }
    notes.append(chinese).append(" / ").append(english);
}

void RowNotes::AppendCell(std::string& out, bool withInfo) const {
    if (warningCount_ > 0) {
        out.append(kWarningLabel).append(warnings_);
    }
    if (withInfo && infoCount_ > 0) {
        if (warningCount_ > 0) {
            out += kNoteSeparator;
        }
        out.append(kInfoLabel).append(infos_);
    }
}

std::vector<std::string> RowNotes::Lines(bool withInfo) const {
    std::vector<std::string> lines;
    auto split = [&](std::string_view label, std::string_view notes) {
        // A note holds no separator of its own: the texts below are written so.
        for (std::size_t start = 0; start < notes.size();) {
            const std::size_t end = notes.find(kNoteSeparator, start);
            lines.push_back(std::string(label) + std::string(notes.substr(start, end - start)));
            start = end == std::string_view::npos ? notes.size() : end + kNoteSeparator.size();
        }
    };
    split(kWarningLabel, warnings_);
    if (withInfo) {
        split(kInfoLabel, infos_);
    }
    return lines;
}

void AddReadingNote(RowNotes& notes, const FieldRecord& field, std::string_view text) {
    if (text.empty() || IsWhollyNumber(text)) {
        return;
    }
    const std::string shown = Shown(text);
    const std::string read = NumberRead(text);
    const bool invisible = HoldsInvisible(text);
    notes.Add(NoteLevel::Warning,
              std::string(field.caption) + "“" + shown + "”" + (invisible ? "含不可见字符，" : "") +
                  "不全是数字，按 " + read + " 计",
              std::string(field.name) + ": \"" + shown + "\" is not wholly a number" +
                  (invisible ? " (it holds an invisible character)" : "") + ", read as " + read);
}

void AddMetresNote(RowNotes& notes, const FieldRecord& field, std::string_view text,
                   std::string_view millimetres) {
    const std::string read = NumberRead(text);
    notes.Add(
        NoteLevel::Info,
        std::string(field.caption) + " " + read + " m 按 " + std::string(millimetres) + " mm 计",
        std::string(field.name) + ": " + read + " m read as " + std::string(millimetres) + " mm");
}

float LongestPlausibleLength() {
    const TableBand last = LengthCoefficientBand(std::numeric_limits<float>::infinity());
    const TableBand before =
        LengthCoefficientBand(std::nextafter(last.from, -std::numeric_limits<float>::infinity()));
    return last.from + (last.from - before.from);
}

namespace {

// "400–500 m", "L < 4 m", "900 m 起".
std::string BandText(const TableBand& band) {
    return SingleToText(band.from) + "–" + SingleToText(band.below) + " m";
}

}  // namespace

void AddOutcomeNotes(RowNotes& notes, const InputTexts& texts, const ConveyorInputs& inputs,
                     const Calculation& calculation, bool rating) {
    auto given = [&](Field field) {
        const FieldRecord& record = FieldOf(field);
        return !(texts.*record.text).empty() && std::isfinite(inputs.*record.value);
    };
    const std::string length = SingleToText(inputs.length);
    const std::string lift = SingleToText(inputs.lift);
    if (given(Field::Length) && inputs.length > 0 && inputs.length < 1) {
        notes.Add(NoteLevel::Warning, "水平投影长 " + length + " m，不足 1 m：按米填写了？",
                  "length " + length + " m, under 1 m: typed in metres?");
    }
    static const float kLongest = LongestPlausibleLength();
    if (given(Field::Length) && inputs.length > kLongest) {
        const std::string bound = SingleToText(kLongest);
        notes.Add(NoteLevel::Warning,
                  "水平投影长 " + length + " m，超过 " + bound + " m，一台电滚驱动不了：单位有误？",
                  "length " + length + " m, beyond " + bound +
                      " m, more than one motorised pulley drives: a unit slip?");
    }
    if (given(Field::Diameter) && inputs.diameter > 0 && inputs.diameter < 0.1F) {
        const std::string diameter = SingleToText(inputs.diameter * 1000);
        notes.Add(NoteLevel::Warning, "电筒直径 " + diameter + " mm，不足 100 mm：按米填写了？",
                  "diameter " + diameter + " mm, under 100 mm: typed in metres?");
    }
    if (given(Field::Lift) && given(Field::Length) && inputs.lift > 0 &&
        inputs.lift > inputs.length) {
        notes.Add(NoteLevel::Warning,
                  "提升高度 " + lift + " m 大于水平投影长 " + length +
                      " m：倾角超过 45°，没有这样的槽形带式输送机",
                  "lift " + lift + " m above length " + length +
                      " m: a rise steeper than 45°, beyond any troughed belt conveyor");
    }
    if (given(Field::Lift) && std::fabs(inputs.lift) > kHighestPlausibleLift) {
        const std::string bound = SingleToText(kHighestPlausibleLift);
        const bool falls = inputs.lift < 0;
        notes.Add(NoteLevel::Warning,
                  "提升高度 " + lift + " m，" + (falls ? "落差" : "") + "超过 " + bound +
                      " m，一台电滚" + (falls ? "承受" : "提升") + "不了：单位有误？",
                  "lift " + lift + " m, " + (falls ? "a fall " : "") + "beyond " + bound +
                      " m, more than one motorised pulley " + (falls ? "holds" : "lifts") +
                      ": a unit slip?");
    }
    if (calculation.kind != OutcomeKind::Result) {
        return;
    }
    const float power = calculation.result.power;
    if (power > kLargestMotorOutput) {
        const std::string largest = SingleToText(kLargestMotorOutput);
        notes.Add(NoteLevel::Warning,
                  "功率 " + SingleToText(power) + " kW，超过 IEC 60072-1 系列最大的 " + largest +
                      " kW，无电机可配：单位有误，或需多台驱动？",
                  "power " + SingleToText(power) + " kW beyond " + largest +
                      " kW: no output of the IEC 60072-1 series covers it; a unit slip, or more "
                      "than one drive?");
    }
    if (const std::optional<CoefficientRise> rise = LengthCoefficientRise(inputs.length)) {
        const std::string value = SingleToText(rise->band.value);
        const std::string below = SingleToText(rise->below.value);
        const std::string above = SingleToText(rise->above.value);
        const std::string next = SingleToText(rise->above.from);
        notes.Add(NoteLevel::Warning,
                  "长度系数 " + value + "（" + BandText(rise->band) + "）高于 " +
                      BandText(rise->below) + " 的 " + below + "，" + next + " m 起为 " + above +
                      "：功率可高于更长的输送机",
                  "length coefficient " + value + " for " + BandText(rise->band) +
                      " rises above the " + below + " of " + BandText(rise->below) + "; from " +
                      next + " m it is " + above + ": more power than a longer conveyor");
    }
    if (rating && StandardMotorRating(power).kind == RatingKind::NoPower) {
        notes.Add(NoteLevel::Info, "电机功率栏空：P ≤ 0，带向下运行，电滚制动",
                  "motor_rating_kw empty: P ≤ 0, the belt runs downhill and the drive brakes");
    }
}

}  // namespace korvel::plant
