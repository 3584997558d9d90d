// The six input fields of a calculation, said once: what each is called, in which unit it is
// typed, and where its text and its number live. Every front end (the window, korvel-calc,
// the page, the fuzz harnesses) takes its fields from this table; none lists the six again.
// It holds names and places only: how a field is read is calc/inputs.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "calc/inputs.h"

namespace korvel {

// The six fields in the window's order, row by row from the top.
enum class Field { Width, Speed, Diameter, Length, Capacity, Lift };

struct FieldRecord {
    Field field;
    std::string_view name;       // plant-list column, korvel-calc option, the page's key
    std::string_view typedUnit;  // the unit the user types the text in
    std::string_view caption;    // the window's caption without blanks, unit and colon
    std::string_view english;
    std::string_view symbol;     // as the formulas use it
    std::string_view valueUnit;  // of the number the calculation holds (D, L and H in m)
    std::string_view InputTexts::*text;
    float ConveyorInputs::*value;
};

// clang-format off
inline constexpr std::array<FieldRecord, 6> kFields{{
    // field            name        typed   caption       english                        sym  value
    {Field::Width,    "width",    "mm",  "带宽",       "belt width",                  "B", "mm",
     &InputTexts::width,    &ConveyorInputs::width},
    {Field::Speed,    "speed",    "m/s", "带速",       "belt speed",                  "v", "m/s",
     &InputTexts::speed,    &ConveyorInputs::speed},
    {Field::Diameter, "diameter", "mm",  "电筒直径",   "drum diameter",               "D", "m",
     &InputTexts::diameter, &ConveyorInputs::diameter},
    {Field::Length,   "length",   "mm",  "水平投影长", "horizontal projected length", "L", "m",
     &InputTexts::length,   &ConveyorInputs::length},
    {Field::Capacity, "capacity", "t/h", "输送量",     "conveying capacity",          "Q", "t/h",
     &InputTexts::capacity, &ConveyorInputs::capacity},
    {Field::Lift,     "lift",     "mm",  "提升高度",   "lift height",                 "H", "m",
     &InputTexts::lift,     &ConveyorInputs::lift},
}};
// clang-format on

constexpr std::size_t Index(Field field) {
    return static_cast<std::size_t>(field);
}

constexpr const FieldRecord& FieldOf(Field field) {
    return kFields[Index(field)];
}

constexpr bool FieldsInOrder() {
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        if (Index(kFields[i].field) != i) {
            return false;
        }
    }
    return true;
}
static_assert(FieldsInOrder(), "each field at the index of its Field, in the window's order");

// The six texts of a calculation, given in the table's order: the one place where an array of
// texts becomes an InputTexts. The views must outlive the calculation they are used in.
inline InputTexts TextsOf(const std::array<std::string_view, kFields.size()>& byField) {
    InputTexts texts;
    for (const FieldRecord& record : kFields) {
        texts.*record.text = byField[Index(record.field)];
    }
    return texts;
}

}  // namespace korvel
