/*
 * Checks a field's text against what the number reader takes from it, shows texts safely in
 * one-line messages, moves a metres text's decimal point three places into millimetres, and
 * gathers a row's notes. The helpers in the anonymous namespace decode UTF-8 by hand to spot
 * characters that display as blank, and do decimal arithmetic on exponent digit strings so no
 * exponent is limited to an int. RowNotes keeps warnings and infos in separate lists so its output
 * puts warnings first. AddReadingNote, AddMetresNote and AddOutcomeNotes fill it, and AppendCell
 * or Lines read it out. Add only appends, so a RowNotes reused for the next row needs Clear first.
 */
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

// Only space and tab count as blanks here, so a no-break space or a zero-width character around a
// number is kept and makes IsWhollyNumber false.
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
    // The lead byte gives the length: below 0x80 one byte, 0xC0 and up two, 0xE0 and up three,
    // 0xF0 and up four; a continuation byte (0x80 to 0xBF) gives 0, as does a sequence running
    // past the end.
    length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || at + length > text.size()) {
        length = 0;
        return 0;
    }
    // The mask 0x7F >> length keeps the lead's payload bits (0x1F for two bytes, 0x0F for three,
    // 0x07 for four). For E2 80 8B: 2, then (2 << 6) | 0 = 0x80, then (0x80 << 6) | 0x0B = 0x200B.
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

// An exponent's digits, with or without a sign, plus 3, exactly at any length: a text that
// moves the decimal point beyond what an int holds is still moved, never left in metres.
std::string PlusThree(std::string_view exponent) {
    bool negative = false;
    if (!exponent.empty() && (exponent.front() == '+' || exponent.front() == '-')) {
        negative = exponent.front() == '-';
        exponent.remove_prefix(1);
    }
    // The sign is stripped and leading zeros dropped, so "-007" works on "7"; an exponent of only
    // zeros becomes "0".
    const std::size_t firstDigit = exponent.find_first_not_of('0');
    std::string digits(firstDigit == std::string_view::npos ? "0" : exponent.substr(firstDigit));
    if (negative && (digits.size() > 1 || digits.front() > '3')) {
        // -(n - 3) for n above 3: 3 taken from the magnitude, borrowing as a pupil does.
        int borrow = 3;
        // The loop subtracts 3 from the last digit and borrows leftward. For "-12": 2 - 3 gives 9
        // with a borrow, then 1 - 1 gives 0, so "09" trims to "-9". Because the magnitude is above
        // 3, the borrow always runs out before the front.
        for (auto at = digits.rbegin(); borrow > 0; ++at) {
            const int digit = *at - '0' - borrow;
            borrow = digit < 0 ? 1 : 0;
            *at = static_cast<char>('0' + (digit < 0 ? digit + 10 : digit));
        }
        const std::size_t nonZero = digits.find_first_not_of('0');
        return "-" + digits.substr(nonZero == std::string::npos ? digits.size() - 1 : nonZero);
    }
    if (negative) {
        // For "-2" this gives "1", and for "-0" it gives "3".
        return std::to_string(3 - (digits.front() - '0'));  // -3 to 0 become 0 to 3
    }
    int carry = 3;
    // The loop adds 3 with a carry from the right. For "98": 8 + 3 gives 1 carry 1, then 9 + 1
    // gives 0 carry 1, and the leftover carry is put in front, so the result is "101".
    for (auto at = digits.rbegin(); carry > 0 && at != digits.rend(); ++at) {
        const int digit = *at - '0' + carry;
        carry = digit / 10;
        *at = static_cast<char>('0' + digit % 10);
    }
    return carry > 0 ? std::to_string(carry) + digits : digits;
}

}  // namespace

bool IsWhollyNumber(std::string_view text) {
    text = TrimBlanks(text);
    const std::size_t length = ReadLeadingNumber(text).length;
    // An empty text, or one with no leading number, gives length 0 and so false. A number followed
    // by anything else, such as "1,6", stops short of the size and also gives false.
    return length != 0 && length == text.size();
}

bool HoldsInvisible(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        // ASCII bytes are skipped without decoding. A byte that begins no sequence advances by
        // one, so the scan always moves on.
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
    // The cap is checked before each character, so the result can pass 40 bytes by one escape or
    // one character. It is never cut inside a UTF-8 sequence.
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
        // A byte that begins no valid sequence is copied as it is rather than escaped.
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
    // to_chars with no format gives the shortest text that reads back to the same double. 32 bytes
    // is more than any double needs.
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    return std::string(digits.data(), written.ptr);
}

std::string MetresToMillimetres(std::string_view text) {
    const std::size_t length = ReadLeadingNumber(text).length;
    if (length == 0) {
        return std::string(text);
    }
    // The number's span is trimmed so that any blanks it holds are not taken as digits. Whatever
    // follows the span was already left out.
    std::string_view number = TrimBlanks(text.substr(0, length));
    std::string sign;
    // A '+' is dropped, so "+1.5" gives "1500".
    if (number.front() == '+' || number.front() == '-') {
        sign = number.front() == '-' ? "-" : "";
        number.remove_prefix(1);
    }
    const std::size_t e = number.find_first_of("eE");
    if (e != std::string_view::npos) {
        // In exponent form only the exponent changes: "2.5e-1" becomes "2.5e2".
        return sign + std::string(number.substr(0, e + 1)) + PlusThree(number.substr(e + 1));
    }
    const std::size_t point = number.find('.');
    std::string whole(number.substr(0, point));
    std::string fraction(point == std::string_view::npos ? "" : number.substr(point + 1));
    // The fraction is padded to at least three digits, and its first three join the whole part.
    // For "0.0015", whole "0" becomes "0001" and the fraction keeps "5"; the leading zeros are
    // then trimmed, giving "1.5". For ".5" the result is "500", and for "0" it is "0".
    fraction.resize(std::max<std::size_t>(fraction.size(), 3), '0');
    whole += fraction.substr(0, 3);
    fraction.erase(0, 3);
    const std::size_t firstDigit = whole.find_first_not_of('0');
    // When every digit is a zero, one zero is kept.
    whole.erase(0, firstDigit == std::string::npos ? whole.size() - 1 : firstDigit);
    if (whole.empty()) {
        whole = "0";
    }
    return sign + whole + (fraction.empty() ? "" : "." + fraction);
}

void RowNotes::Clear() {
    warnings_.clear();
    infos_.clear();
}

void RowNotes::Add(NoteLevel level, std::string_view chinese, std::string_view english) {
    std::string note;
    // The 3 reserved bytes are for the " / " that joins the two languages.
    note.reserve(chinese.size() + 3 + english.size());
    note.append(chinese).append(" / ").append(english);
    (level == NoteLevel::Warning ? warnings_ : infos_).push_back(std::move(note));
}

// A separator goes before every note once out holds anything, and each level's label goes before
// its first note only. Warnings a and b with info c give "【警告】a; b; 【提示】c".
void RowNotes::AppendCell(std::string& out, bool withInfo) const {
    auto append = [&](std::string_view label, const std::vector<std::string>& notes) {
        for (std::size_t i = 0; i < notes.size(); ++i) {
            if (!out.empty()) {
                out += kNoteSeparator;
            }
            if (i == 0) {
                out += label;
            }
            out += notes[i];
        }
    };
    append(kWarningLabel, warnings_);
    if (withInfo) {
        append(kInfoLabel, infos_);
    }
}

// Unlike AppendCell, each line carries its level's label.
std::vector<std::string> RowNotes::Lines(bool withInfo) const {
    std::vector<std::string> lines;
    for (const std::string& note : warnings_) {
        lines.push_back(std::string(kWarningLabel) + note);
    }
    for (std::size_t i = 0; withInfo && i < infos_.size(); ++i) {
        lines.push_back(std::string(kInfoLabel) + infos_[i]);
    }
    return lines;
}

void AddReadingNote(RowNotes& notes, const FieldRecord& field, std::string_view text) {
    // Both languages show the text through Shown. The Chinese note names the field by its caption,
    // the English one by its column name.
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
    // The metres figure is the number read from the original text. The millimetres figure is the
    // converted text itself, passed through Shown.
    const std::string read = NumberRead(text);
    notes.Add(NoteLevel::Info,
              std::string(field.caption) + " " + read + " m 按 " + Shown(millimetres) + " mm 计",
              std::string(field.name) + ": " + read + " m read as " + Shown(millimetres) + " mm");
}

float LongestPlausibleLength() {
    // The band holding infinity is the table's last. The band holding the float just below its
    // start is the one before it, and their starts differ by that band's width. A last band from
    // 900 after one from 800 gives 1000.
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
    // A field counts as given only when its text is non-empty and the value read from it is
    // finite, so an unread field raises no size warning.
    auto given = [&](Field field) {
        const FieldRecord& record = FieldOf(field);
        return !(texts.*record.text).empty() && std::isfinite(inputs.*record.value);
    };
    // Written only for a note: most rows have none.
    auto length = [&] { return SingleToText(inputs.length); };
    auto lift = [&] { return SingleToText(inputs.lift); };
    if (given(Field::Length) && inputs.length > 0 && inputs.length < 1) {
        notes.Add(NoteLevel::Warning, "水平投影长 " + length() + " m，不足 1 m：按米填写了？",
                  "length " + length() + " m, under 1 m: typed in metres?");
    }
    // The static is set on the first call only; C++ makes that first initialisation thread-safe.
    static const float kLongest = LongestPlausibleLength();
    if (given(Field::Length) && inputs.length > kLongest) {
        const std::string bound = SingleToText(kLongest);
        notes.Add(
            NoteLevel::Warning,
            "水平投影长 " + length() + " m，超过 " + bound + " m，一台电滚驱动不了：单位有误？",
            "length " + length() + " m, beyond " + bound +
                " m, more than one motorised pulley drives: a unit slip?");
    }
    // The diameter is compared in metres and shown times 1000 as millimetres.
    if (given(Field::Diameter) && inputs.diameter > 0 && inputs.diameter < 0.1F) {
        const std::string diameter = SingleToText(inputs.diameter * 1000);
        notes.Add(NoteLevel::Warning, "电筒直径 " + diameter + " mm，不足 100 mm：按米填写了？",
                  "diameter " + diameter + " mm, under 100 mm: typed in metres?");
    }
    // A lift above the horizontal length means a slope with tangent over 1, that is, steeper than
    // 45°. The lift > 0 test leaves falls out of this note.
    if (given(Field::Lift) && given(Field::Length) && inputs.lift > 0 &&
        inputs.lift > inputs.length) {
        notes.Add(NoteLevel::Warning,
                  "提升高度 " + lift() + " m 大于水平投影长 " + length() +
                      " m：倾角超过 45°，没有这样的槽形带式输送机",
                  "lift " + lift() + " m above length " + length() +
                      " m: a rise steeper than 45°, beyond any troughed belt conveyor");
    }
    // fabs makes a fall of more than the bound warn too; falls only changes the wording.
    if (given(Field::Lift) && std::fabs(inputs.lift) > kHighestPlausibleLift) {
        const std::string bound = SingleToText(kHighestPlausibleLift);
        const bool falls = inputs.lift < 0;
        notes.Add(NoteLevel::Warning,
                  "提升高度 " + lift() + " m，" + (falls ? "落差" : "") + "超过 " + bound +
                      " m，一台电滚" + (falls ? "承受" : "提升") + "不了：单位有误？",
                  "lift " + lift() + " m, " + (falls ? "a fall " : "") + "beyond " + bound +
                      " m, more than one motorised pulley " + (falls ? "holds" : "lifts") +
                      ": a unit slip?");
    }
    // The size notes above apply to every outcome. Those below need a power, so they apply only to
    // a result.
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
                      " kW: no output of the IEC 60072-1 series covers it (a unit slip, or more "
                      "than one drive?)");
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
                      " rises above the " + below + " of " + BandText(rise->below) + ", and from " +
                      next + " m it is " + above + ": more power than a longer conveyor");
    }
    // This note explains an empty motor_rating_kw column and is written only when `rating` asks
    // for that column.
    if (rating && StandardMotorRating(power).kind == RatingKind::NoPower) {
        notes.Add(NoteLevel::Info, "电机功率栏空：P ≤ 0，带向下运行，电滚制动",
                  "motor_rating_kw empty: P ≤ 0, the belt runs downhill and the drive brakes");
    }
}

}  // namespace korvel::plant
