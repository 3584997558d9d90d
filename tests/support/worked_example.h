// The worked example of the method, shared by every C++ test that needs a known-good
// conveyor: the six texts a user types for it and the three lines the panel then shows.
// Tests that vary one field start from this and change that field, so each case says only
// what differs.
#pragma once

#include <array>
#include <string_view>

#include "calc/inputs.h"

namespace korvel::test {

inline constexpr InputTexts kWorkedExample{.width = "800",
                                           .speed = "1.6",
                                           .diameter = "500",
                                           .length = "50000",
                                           .capacity = "200",
                                           .lift = "5000"};

// Power, torque and force, top of the panel down.
inline constexpr std::array<std::string_view, 3> kWorkedExampleLines = {
    "电  滚  功  率 =  6.594877 (kw)",
    "电  滚  转  矩 =  958 (N·m)",
    "电滚园周驱动力 =  3833 (N)",
};

}  // namespace korvel::test
