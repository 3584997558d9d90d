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

struct Header {
    std::vector<std::string> names;  // every field as read, the user's own columns too
    // By field (calc/fields.h's order): its place in a row, or kNoField; the power of ten
    // that takes its unit to the window's (3 for metres).
    std::array<std::size_t, 6> fieldOf{};
    std::array<int, 6> scaleOf{};
    // The six fields in the order they stand in a row.
    std::array<const FieldRecord*, 6> inRowOrder{};
};

// Tabs when the header read with tabs names more of the input columns than read with commas
// (or, naming none either way, has tabs and no commas).
char TellSeparator(std::string_view headerLine);

// Reads the current record of `records` as the header; the fault, with its line, when it
// cannot serve. `separator` is the one the records are split with.
std::optional<Report> ReadHeader(Records& records, char separator, Header& header);

}  // namespace korvel::plant
