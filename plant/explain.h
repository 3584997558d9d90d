// The working of korvel-calc --explain as text: the block after the panel's lines, the
// columns a plant list gains, and the limit rules as a table for the README. The figures
// all come from WorkOut (calc/working.h); this file only writes them.
#pragma once

#include <string>
#include <string_view>

#include "calc/inputs.h"
#include "calc/working.h"

namespace korvel::plant {

// How figures are written: as an engineer writes them in a design file (single-precision
// values as the panel prints them, 7 significant digits; double-precision steps to 7
// significant digits), or exactly, every digit the calculation holds, for checking: single
// values to 9 significant digits (1.6 shows as the 1.60000002 it is held as), doubles in the
// fewest digits that read back to the same double.
enum class Digits { Engineering, Exact };

// The block, one quantity a line, each named in Chinese and in English with its symbol and
// unit: the six inputs (text and single-precision value), the limit check, and for a result
// G, K, the parts of the power, P, T, F, the drum speed and the standard motor output.
std::string WorkingText(const InputTexts& texts, const Working& working,
                        Digits digits = Digits::Exact);

// The columns appended after the outcome's in a plant list.
inline constexpr std::string_view kColumnNames =
    "moving_mass_kg_m,length_coefficient,drum_speed_rpm,motor_rating_kw";

// Appends ",G,K,n,rating" for a row of these inputs and this calculation: each empty where
// it does not apply (all four for an outcome that is no result; n for a drum diameter of 0;
// the rating for P <= 0 or beyond the series). From the same functions as the working, but
// only these four: a plant list is long.
void AppendColumns(std::string& out, const ConveyorInputs& inputs, const Calculation& calculation,
                   Digits digits = Digits::Engineering);

// Pieces of the working for the calculation sheet (plant/sheet.h), written as here: a double
// to 7 significant digits; a rule's width and speed tests ("B ≤ 800, v ≤ 1.6"); a table's
// band ("800 ≤ B < 1000 mm").
std::string SevenDigits(double value);
std::string RuleTests(const LimitRule& rule);
std::string BandText(const TableBand& band, std::string_view symbol, std::string_view unit);

// The 65 limit rules as a Markdown table: number, tests, message and an English gloss.
std::string LimitRuleTable();

}  // namespace korvel::plant
