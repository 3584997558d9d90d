// The header row of a plant list: which separator the list uses, and where each of the six
// input columns stands. A header that names a column twice, in a unit it does not take, or
// not at all is a fault that says which names would match.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/fields.h"
#include "plant/plant_list.h"
#include "plant/records.h"

namespace korvel::plant {

inline constexpr std::size_t kNoField = static_cast<std::size_t>(-1);

// The columns Korvel appends to every row, after the input's own, in this order: the
// outcome's, the working's (with explain) and the notes.
inline constexpr std::array<std::string_view, 6> kOutcomeColumns = {
    "outcome", "rule", "message", "power_kw", "torque_nm", "force_n"};
inline constexpr std::array<std::string_view, 4> kWorkingColumns = {
    "moving_mass_kg_m", "length_coefficient", "drum_speed_rpm", "motor_rating_kw"};
inline constexpr std::string_view kNotesColumn = "notes";

struct Header {
    std::vector<std::string> names;  // every field as read, the user's own columns too
    // By field (calc/fields.h's order): its place in a row, or kNoField; the power of ten
    // that takes its unit to the window's (3 for metres).
    std::array<std::size_t, 6> fieldOf{};
    std::array<int, 6> scaleOf{};
    // The six fields in the order they stand in a row.
    std::array<const FieldRecord*, 6> inRowOrder{};
    // Korvel's own columns from an earlier run, by field; where the first of their sets
    // begins (the number of fields when there is none) and how many they are in all (0 for
    // none).
    std::vector<bool> korvels;
    std::size_t korvelAt = 0;
    std::size_t korvelSize = 0;
};

// Tabs when the header read with tabs names more of the input columns than read with commas
// (or, naming none either way, has tabs and no commas).
char TellSeparator(std::string_view headerLine);

// The separator of a line that names the six input columns with it, each at least once;
// none when it names them with neither.
std::optional<char> HeaderSeparator(std::string_view line);

// Whether the fields of a record name the six input columns (the header row, not a title
// above it).
bool NamesEveryInput(const std::vector<std::string>& fields);

// Takes `names`, the fields of the record on line `line`, as the header; the fault, with its
// line, when it cannot serve. `separator` is the one the records are split with.
std::optional<Report> ReadHeader(std::vector<std::string> names, std::size_t line, char separator,
                                 Header& header);

}  // namespace korvel::plant
