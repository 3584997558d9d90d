// libFuzzer harness for the working that korvel-calc --explain shows: six texts of any bytes
// in (the click harness's input format, so it shares that harness's seeds and dictionary),
// and what must hold of the working, its text and a plant list's working columns.
//
// Input format (FuzzedDataProvider): the six texts one after another, each ended by a
// backslash followed by any byte other than a backslash ("\\" stands for one backslash), in
// the order of the field table (width, speed, diameter, length, capacity, lift); the last
// runs to the end.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "calc/calculation.h"
#include "calc/numbers.h"
#include "calc/working.h"
#include "fuzz/require.h"
#include "fuzz/six_texts.h"
#include "plant/explain.h"

namespace {

using korvel::OutcomeKind;
using korvel::fuzz::Require;

// A column's text as a finite number.
double Number(std::string_view text, const char* what) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    Require(error == std::errc{} && end == text.data() + text.size() && std::isfinite(value), what,
            text);
    return value;
}

void RequireColumns(const korvel::Working& working) {
    std::string columns;
    korvel::plant::AppendColumns(columns, working.inputs, working.calculation);
    Require(std::count(columns.begin(), columns.end(), ',') == 4 && columns.front() == ',',
            "the working's columns are not four fields", columns);
    if (working.calculation.kind != OutcomeKind::Result) {
        Require(columns == ",,,,", "working columns on a row that is no result", columns);
        return;
    }
    std::array<std::string_view, 4> fields;
    std::string_view rest = std::string_view(columns).substr(1);
    for (std::string_view& field : fields) {
        const std::size_t comma = rest.find(',');
        field = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    const korvel::ConveyorInputs& in = working.inputs;
    Require(fields[0] == korvel::SingleToText(korvel::MovingMass(in.width)), "moving mass",
            fields[0]);
    Require(fields[1] == korvel::SingleToText(korvel::LengthCoefficient(in.length)),
            "length coefficient", fields[1]);
    Require(fields[2].empty() == (in.diameter == 0), "drum speed empty exactly for D = 0",
            fields[2]);
    if (!fields[2].empty()) {
        Number(fields[2], "drum speed is no finite number");
    }
    // The rating: the first of the series not below P, or empty when P <= 0 or above it.
    const float power = working.calculation.result.power;
    const auto& series = korvel::kStandardMotorOutputs;
    const auto first =
        std::find_if(series.begin(), series.end(), [&](float output) { return output >= power; });
    if (!(power > 0) || first == series.end()) {
        Require(fields[3].empty(), "a rating where none follows from P", fields[3]);
    } else {
        Require(fields[3] == korvel::SingleToText(*first), "rating is not the first step >= P",
                fields[3]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const korvel::fuzz::SixTexts parts = korvel::fuzz::SplitSixTexts(provider);
    const korvel::InputTexts texts = korvel::fuzz::ViewOf(parts);

    // The working explains the very outcome the panel shows.
    const korvel::Calculation calculation = korvel::Calculate(texts);
    const korvel::Working working = korvel::WorkOut(texts);
    Require(working.calculation.kind == calculation.kind &&
                working.calculation.message == calculation.message &&
                working.calculation.rule == calculation.rule &&
                working.calculation.result == calculation.result,
            "the working's calculation is not the panel's");
    if (calculation.kind == OutcomeKind::Result) {
        Require(working.drive.computation.fault == korvel::DriveFault::None &&
                    working.drive.computation.result == calculation.result,
                "the working's drive computation is not the result's");
    }

    // One line a quantity, and no text of a field can break a line or carry a control byte.
    const std::string block = korvel::plant::WorkingText(texts, working);
    Require(!block.empty() && block.back() == '\n', "the working does not end a line");
    for (const char c : block) {
        const auto byte = static_cast<unsigned char>(c);
        Require(c == '\n' || (byte >= 0x20 && byte != 0x7F), "a control byte in the working");
    }
    const auto lines = static_cast<std::size_t>(std::count(block.begin(), block.end(), '\n'));
    Require(lines > 1 + korvel::kFields.size(), "the working lacks lines", block);

    RequireColumns(working);
    return 0;
}
