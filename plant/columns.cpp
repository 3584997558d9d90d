#include "plant/columns.h"
#include "plant/notes.h"
#include "plant/utf8.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace korvel::plant {
namespace {

// Units that engineers write after a name, whether or not a column of this list takes them:
// with "_" or "/" only these make the rest of a name a unit (so that "length_note" stays a
// column of its own), while in brackets whatever stands is the unit.
constexpr std::array<std::string_view, 16> kKnownUnits = {
    "mm",  "cm",    "dm",   "m",      "km",  "in",   "inch", "ft",
    "m/s", "m/min", "km/h", "ft/min", "t/h", "kg/s", "kg/h", "t/d"};

// One code point of UTF-8 at `at`, or none for a byte that begins no character.
std::optional<std::uint32_t> CodePoint(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80    ? 1
                         : lead >= 0xF0 ? 4
                         : lead >= 0xE0 ? 3
                         : lead >= 0xC0 ? 2
                                        : 0;
    if (length == 0 || at + length > text.size()) {
        ++at;
        return std::nullopt;
    }
    std::uint32_t code = length == 1 ? lead : lead & (0x7FU >> length);
    for (std::size_t k = 1; k < length; ++k) {
        code = (code << 6U) | (static_cast<unsigned char>(text[at + k]) & 0x3FU);
    }
    at += length;
    return code;
}

// A name as it is compared: blanks (ASCII, no-break and ideographic) taken out, full-width
// Latin letters, digits and signs made ASCII (so "（ｍｍ）" is "(mm)"), 【】 made [], and Latin
// letters made lower case.
std::string Normalised(std::string_view name) {
    std::string out;
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t from = at;
        std::optional<std::uint32_t> code = CodePoint(name, at);
        if (!code) {
            out.append(name.substr(from, at - from));
            continue;
        }
        std::uint32_t c = *code;
        if (c == ' ' || c == '\t' || c == 0xA0 || c == 0x3000) {
            continue;
        }
        if (c >= 0xFF01 && c <= 0xFF5E) {
            c -= 0xFEE0;
        } else if (c == 0x3010) {
            c = '[';
        } else if (c == 0x3011) {
            c = ']';
        }
        if (c >= 'A' && c <= 'Z') {
            c += 'a' - 'A';
        }
        AppendUtf8(out, c);
    }
    return out;
}

// "m_s" and "m/s" alike.
std::string UnitText(std::string_view unit) {
    std::string text(unit);
    for (char& c : text) {
        if (c == '_') {
            c = '/';
        }
    }
    return text;
}

bool IsKnownUnit(std::string_view unit) {
    for (const std::string_view known : kKnownUnits) {
        if (unit == known) {
            return true;
        }
    }
    return false;
}

std::vector<std::string_view> BaseNameList(const FieldRecord& field) {
    std::vector<std::string_view> names = {field.name, field.caption};
    for (const Synonym& synonym : kSynonyms) {
        if (synonym.field == field.field) {
            names.push_back(synonym.name);
        }
    }
    return names;
}

// The scale of a unit for a field, or none when the field does not take it.
std::optional<int> ScaleOf(const FieldRecord& field, std::string_view unit) {
    if (unit.empty() || unit == UnitText(field.typedUnit)) {
        return 0;
    }
    if (field.typedUnit == "mm" && unit == "m") {
        return 3;
    }
    return std::nullopt;
}

struct NormalBase {
    const FieldRecord* field;
    std::string name;  // as compared: Normalised
};

// Every field's names, captions and synonyms as compared, in the order they are tried, worked
// out once: a header is read name by name against all of them, and doing it again for each
// name was most of the time of the plant-list fuzz run in make test (its time goal).
const std::vector<NormalBase>& NormalBases() {
    static const std::vector<NormalBase> bases = [] {
        std::vector<NormalBase> list;
        for (const FieldRecord& field : kFields) {
            for (const std::string_view base : BaseNameList(field)) {
                list.push_back({&field, Normalised(base)});
            }
        }
        return list;
    }();
    return bases;
}

}  // namespace

std::string BaseNames(const FieldRecord& field) {
    std::string text;
    for (const std::string_view name : BaseNameList(field)) {
        text += text.empty() ? "" : ", ";
        text += name;
    }
    return text;
}

std::string AcceptedUnits(const FieldRecord& field) {
    return field.typedUnit == "mm" ? "mm or m" : std::string(field.typedUnit);
}

ColumnName ReadColumnName(std::string_view name) {
    const std::string normal = Normalised(name);
    for (const auto& [fieldPointer, normalBase] : NormalBases()) {
        const FieldRecord& field = *fieldPointer;
        if (!std::string_view(normal).starts_with(normalBase)) {
            continue;
        }
        const std::string_view rest = std::string_view(normal).substr(normalBase.size());
        std::string unit;
        if (rest.empty()) {
            // no unit: the one the window types
        } else if ((rest.front() == '(' && rest.back() == ')') ||
                   (rest.front() == '[' && rest.back() == ']')) {
            if (rest.size() < 2) {
                continue;
            }
            unit = UnitText(rest.substr(1, rest.size() - 2));
        } else if (rest.front() == '/' || rest.front() == '_') {
            unit = UnitText(rest.substr(1));
            if (!IsKnownUnit(unit)) {
                continue;  // "length_note": a column of the user's own
            }
        } else {
            continue;
        }
        if (const std::optional<int> scale = ScaleOf(field, unit)) {
            return {ColumnName::Kind::Input, &field, *scale, {}};
        }
        return {ColumnName::Kind::BadUnit, &field, 0,
                "the column \"" + Shown(name) + "\" gives " + std::string(field.name) + " in " +
                    Shown(unit) + ", which it does not take: its unit is " + AcceptedUnits(field)};
    }
    return {};
}

}  // namespace korvel::plant
