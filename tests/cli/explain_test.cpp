// The working of korvel-calc --explain against figures worked out by hand: for each row,
// every figure of the block (inputs, bands, the parts of the power, P, T, F, drum speed and
// motor output) and the columns a plant list gains. The figures below were worked out step
// by step as the method states it, each step in double precision from the single-precision
// inputs and table values; they are not read back from the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "calc/working.h"
#include "plant/explain.h"
#include "tests/support/worked_example.h"

namespace korvel {
namespace {

// Whether `block` holds `line` as one whole line.
testing::AssertionResult HasLine(const std::string& block, const std::string& line) {
    // The block is prefixed with "\n" so that its first line matches like any other, and the
    // trailing "\n" in the search means a line only matches in full. A line that is merely the
    // start of a longer one fails. The last line of the block matches only if the block ends with
    // a newline. For example, in "P = 6.5 kW\n", "P = 6.5" is not found but "P = 6.5 kW" is.
    if (("\n" + block).find("\n" + line + "\n") != std::string::npos) {
        return testing::AssertionSuccess();
    }
    // The failure message shows the wanted line and the whole block, so a mismatch in spacing or
    // in a digit can be seen side by side.
    return testing::AssertionFailure() << "no line\n  " << line << "\nin\n" << block;
}

// Splits a plant-list column text such as ",40,2.2,61.1155,7.5" into its fields, here "40", "2.2",
// "61.1155" and "7.5". The text must start with the comma that precedes the first field. An empty
// text is not allowed, because substr(1) throws std::out_of_range when the string is empty.
std::vector<std::string> SplitColumns(const std::string& columns) {
    std::vector<std::string> fields;
    std::stringstream in(columns.substr(1));  // after the leading comma
    std::string field;
    // std::getline keeps empty fields in the middle, so ",40,2.2,,7.5" gives an empty third field.
    // It never yields a field after a final comma, though.
    while (std::getline(in, field, ',')) {
        fields.push_back(field);
    }
    // Adds the empty last field that getline drops. For example, ",40,2.2,61.1155," gives three
    // fields from the loop and a fourth, empty one here, so rows without a motor output still have
    // four fields.
    if (!columns.empty() && columns.back() == ',') {
        fields.emplace_back();
    }
    return fields;
}

// The drum speed in the test's own words: a drum of diameter D turns once for every π·D
// metres of belt, so at v m/s it makes 60·v / (π·D) turns a minute. Seven significant
// digits, as the tool writes it.
std::string DrumSpeedByHand(const char* speed, const char* diameter) {
    // Both texts are parsed with strtof and only then widened, so v and D hold the same
    // single-precision values as the tool. For example, "1.60000002" gives 1.6f, which is
    // 1.6000000238… as a double. D is in metres, as in the row's values.
    const double v = std::strtof(speed, nullptr);
    const double d = std::strtof(diameter, nullptr);
    // No drum speed is given for D = 0, which matches the empty third column of the "drum diameter
    // 0" row and the block's "none for D = 0" line.
    if (d == 0) {
        return "";
    }
    std::array<char, 32> text{};
    // %.7g keeps seven significant digits and drops trailing zeros. Worked example:
    // 60·1.6000000238 / (π·0.5) = 61.115504…, which is written as "61.1155".
    std::snprintf(text.data(), text.size(), "%.7g", 60 * v / (std::numbers::pi * d));
    return text.data();
}

// The motor output in the test's own words: of the IEC 60072-1 outputs, listed here from
// the smallest up, the first that is not below P; none for P <= 0 or above 315 kW.
std::string RatingByHand(const char* power) {
    // P is read back from the block's text of P, which is already in single precision, and
    // compared as a float. So a P written as "1.1" equals the step "1.1" exactly.
    const float p = std::strtof(power, nullptr);
    // Zero, minus zero and every negative P get no motor output. This covers the row where the
    // load drives the belt.
    if (p <= 0) {
        return "";
    }
    // The list must stay in ascending order, because the loop returns the first entry that is not
    // below P.
    for (const char* output :
         {"0.06", "0.09", "0.12", "0.18", "0.25", "0.37", "0.55", "0.75", "1.1", "1.5", "2.2",
          "3",    "4",    "5.5",  "7.5",  "11",   "15",   "18.5", "22",   "30",  "37",  "45",
          "55",   "75",   "90",   "110",  "132",  "160",  "200",  "250",  "315"}) {
        // Each step is parsed as a float, so both sides of >= are in single precision. For
        // example, P = 6.594877 skips "5.5" and returns "7.5". A P above "315" passes every step
        // and falls through to the empty text.
        if (std::strtof(output, nullptr) >= p) {
            return output;
        }
    }
    return "";
}

// What the block writes for a result, figure by figure, as texts.
struct Figures {
    // Each field holds the exact text the block writes for that figure. The band fields give the
    // text in parentheses after G and K.
    const char* g;
    const char* gBand;
    const char* k;
    const char* kBand;
    const char* m;
    const char* n;
    // M·N in kW, written before the lift term is added.
    const char* product;
    const char* z;
    // P as the block writes it after rounding to single precision, at seven significant digits.
    // For example, 3.8700818 + 2.7247956 gives "6.594877".
    const char* p;
    // T is computed from the single-precision P. Worked example:
    // 0.5·6.594877/1.6000000238·500·0.93 = 958.318…
    const char* t;  // before rounding
    // T rounded to whole N·m. A negative T keeps its sign, so -1021.416… gives "-1021".
    const char* tRounded;
    const char* f;  // before rounding
    const char* fRounded;
};

// One worked row. Its texts are the raw inputs as typed, with D, L and H in mm. Its values are
// what the block then writes for each input, with those three in metres: a length of "50000" is
// written as "50".
struct ResultRow {
    const char* name;
    InputTexts texts;
    // The order must match kFields, because the loop pairs values[i] with kFields[i]. values[1]
    // and values[2] are also read as v and D for the hand-worked drum speed.
    std::array<const char*, 6> values;  // B, v, D, L, Q, H as single-precision values
    Figures figures;
    // There are four fields, each preceded by a comma. The drum-speed field is empty for D = 0,
    // and the rating field is empty when P ≤ 0 or P is beyond the series, as in
    // ",40,2.2,61.1155,".
    std::string columns;  // ",G,K,n,rating"
};

// GoogleTest uses this overload to print a row in failure messages, so a failing row is shown by
// its name rather than as raw bytes.
void PrintTo(const ResultRow& row, std::ostream* out) {
    *out << row.name;
}

// One row in each belt-width band and each length band, the edges 650 mm and 900 m with a
// value just below each, the panel's two other examples, and the rows that try the motor
// output and the drum speed at their ends.
// clang-format off
const ResultRow kResultRows[] = {
    {"worked example",
     test::kWorkedExample,
     {"800", "1.60000002", "0.5", "50", "200", "5"},
     {.g = "40", .gBand = "800 ≤ B < 1000 mm", .k = "2.20000005", .kBand = "50 ≤ L < 63 m",
      .m = "430.40000343322754", .n = "0.008991825606988623",
      .product = "3.8700817721188865", .z = "2.7247956403269753",
      .p = "6.594877", .t = "958.3180850994872", .tRounded = "958",
      .f = "3833.272340397949", .fRounded = "3833"},
     ",40,2.2,61.1155,7.5"},
    {"short conveyor",
     {.width = "650", .speed = "1.25", .diameter = "400",
      .length = "3500", .capacity = "50", .lift = "0"},
     {"650", "1.25", "0.400000006", "3.5", "50", "0"},
     {.g = "28", .gBand = "650 ≤ B < 800 mm", .k = "9", .kBand = "L < 4 m",
      .m = "176", .n = "0.0025749318225547794",
      .product = "0.45318800076964116", .z = "0",
      .p = "0.453188", .t = "67.4343757187482", .tRounded = "67",
      .f = "337.1718735694885", .fRounded = "337"},
     ",28,9,59.6831,0.55"},
    {"falling conveyor",
     {.width = "1000", .speed = "2.5", .diameter = "630",
      .length = "120000", .capacity = "600", .lift = "-3000"},
     {"1000", "2.5", "0.629999995", "120", "600", "-3"},
     {.g = "56", .gBand = "1000 ≤ B < 1200 mm", .k = "1.79999995", .kBand = "100 ≤ L < 125 m",
      .m = "1104", .n = "0.01765667488691918",
      .product = "19.492969075158776", .z = "-4.9046321525885554",
      .p = "14.58834", .t = "1709.4613102272478", .tRounded = "1709",
      .f = "5426.861343383789", .fRounded = "5427"},
     ",56,1.8,75.78807,15"},
    {"L from 900 m, B below 650",
     {.width = "400", .speed = "1", .diameter = "400",
      .length = "950000", .capacity = "50", .lift = "10000"},
     {"400", "1", "0.400000006", "950", "50", "10"},
     {.g = "17", .gBand = "B < 650 mm", .k = "1.08000004", .kBand = "L ≥ 900 m",
      .m = "111.2", .n = "0.08386921126730429",
      .product = "9.326256292924237", .z = "1.3623978201634876",
      .p = "10.68865", .t = "1988.0896635664944", .tRounded = "1988",
      .f = "9940.448169708252", .fRounded = "9940"},
     ",17,1.08,47.74648,11"},
    {"L at the 900 m edge",
     {.width = "900", .speed = "1.6", .diameter = "500",
      .length = "900000", .capacity = "300", .lift = "0"},
     {"900", "1.60000002", "0.5", "900", "300", "0"},
     {.g = "40", .gBand = "800 ≤ B < 1000 mm", .k = "1.08000004", .kBand = "L ≥ 900 m",
      .m = "530.4000034332275", .n = "0.07945504225323563",
      .product = "42.14295468390342", .z = "0",
      .p = "42.14296", .t = "6123.898170532314", .tRounded = "6124",
      .f = "24495.592682129256", .fRounded = "24496"},
     ",40,1.08,61.1155,45"},
    {"L just below 900 m",
     {.width = "900", .speed = "1.6", .diameter = "500",
      .length = "899999", .capacity = "300", .lift = "0"},
     {"900", "1.60000002", "0.5", "899.999023", "300", "0"},
     {.g = "40", .gBand = "800 ≤ B < 1000 mm", .k = "1.11000001", .kBand = "800 ≤ L < 900 m",
      .m = "530.4000034332275", .n = "0.08166203595865244",
      .product = "43.31354415283361", .z = "0",
      .p = "43.31355", .t = "6293.999447017917", .tRounded = "6294",
      .f = "25175.99778807167", .fRounded = "25176"},
     ",40,1.11,61.1155,45"},
    {"L from 800 m",
     {.width = "700", .speed = "1.25", .diameter = "500",
      .length = "850000", .capacity = "150", .lift = "2000"},
     {"700", "1.25", "0.5", "850", "150", "2"},
     {.g = "28", .gBand = "650 ≤ B < 800 mm", .k = "1.11000001", .kBand = "800 ≤ L < 900 m",
      .m = "276", .n = "0.07712533986952144",
      .product = "21.28659380398792", .z = "0.8174386920980926",
      .p = "22.10403", .t = "4111.350048065186", .tRounded = "4111",
      .f = "16445.400192260742", .fRounded = "16445"},
     ",28,1.11,47.74648,30"},
    {"L from 700 m",
     {.width = "1100", .speed = "2", .diameter = "630",
      .length = "750000", .capacity = "800", .lift = "5000"},
     {"1100", "2", "0.629999995", "750", "800", "5"},
     {.g = "56", .gBand = "1000 ≤ B < 1200 mm", .k = "1.13", .kBand = "700 ≤ L < 800 m",
      .m = "1203.2", .n = "0.06927792731449212",
      .product = "83.35520214479692", .z = "10.899182561307901",
      .p = "94.25439", .t = "13805.911216954495", .tRounded = "13806",
      .f = "43828.28990936279", .fRounded = "43828"},
     ",56,1.13,60.63045,110"},
    {"L from 600 m",
     {.width = "1300", .speed = "2.5", .diameter = "800",
      .length = "650000", .capacity = "1000", .lift = "8000"},
     {"1300", "2.5", "0.800000012", "650", "1000", "8"},
     {.g = "70", .gBand = "1200 ≤ B < 1400 mm", .k = "1.16999996", .kBand = "600 ≤ L < 700 m",
      .m = "1630", .n = "0.06216620886429378",
      .product = "101.33092044879886", .z = "21.798365122615802",
      .p = "123.1293", .t = "18321.638285708996", .tRounded = "18322",
      .f = "45804.09503173828", .fRounded = "45804"},
     ",70,1.17,59.6831,132"},
    {"L from 500 m",
     {.width = "1500", .speed = "3.15", .diameter = "1000",
      .length = "550000", .capacity = "2000", .lift = "12000"},
     {"1500", "3.1500001", "1", "550", "2000", "12"},
     {.g = "85", .gBand = "1400 ≤ B < 1600 mm", .k = "1.20000005", .kBand = "500 ≤ L < 600 m",
      .m = "2963.900029182434", .n = "0.05395095461639456",
      .product = "159.90523596195203", .z = "65.39509536784742",
      .p = "225.3003", .t = "33258.620426885806", .tRounded = "33259",
      .f = "66517.24085377161", .fRounded = "66517"},
     ",85,1.2,60.16057,250"},
    {"L from 400 m",
     {.width = "1700", .speed = "4", .diameter = "1200",
      .length = "450000", .capacity = "4000", .lift = "20000"},
     {"1700", "4", "1.20000005", "450", "4000", "20"},
     {.g = "105", .gBand = "1600 ≤ B < 1800 mm", .k = "1.35000002", .kBand = "400 ≤ L < 500 m",
      .m = "5512", .n = "0.04965940031200158",
      .product = "273.7226145197527", .z = "217.98365122615803",
      .p = "491.7063", .t = "68593.0271549632", .tRounded = "68593",
      .f = "114321.70738220215", .fRounded = "114322"},
     ",105,1.35,63.66197,"},
    {"L from 300 m",
     {.width = "1800", .speed = "2", .diameter = "1000",
      .length = "350000", .capacity = "2000", .lift = "0"},
     {"1800", "2", "1", "350", "2000", "0"},
     {.g = "120", .gBand = "B ≥ 1800 mm", .k = "1.33000004", .kBand = "300 ≤ L < 400 m",
      .m = "2864", .n = "0.03805177149446602",
      .product = "108.98027356015069", .z = "0",
      .p = "108.9803", .t = "25337.91286468506", .tRounded = "25338",
      .f = "50675.82572937012", .fRounded = "50676"},
     ",120,1.33,38.19719,110"},
    {"L from 250 m",
     {.width = "500", .speed = "1.6", .diameter = "400",
      .length = "260000", .capacity = "100", .lift = "3000"},
     {"500", "1.60000002", "0.400000006", "260", "100", "3"},
     {.g = "17", .gBand = "B < 650 mm", .k = "1.38", .kBand = "250 ≤ L < 300 m",
      .m = "197.9200014591217", .n = "0.02932969951556554",
      .product = "5.804934170916332", .z = "0.8174386920980926",
      .p = "6.622373", .t = "769.8508179187775", .tRounded = "770",
      .f = "3849.2540322355326", .fRounded = "3849"},
     ",17,1.38,76.39437,7.5"},
    {"L from 200 m",
     {.width = "700", .speed = "2", .diameter = "500",
      .length = "220000", .capacity = "200", .lift = "0"},
     {"700", "2", "0.5", "220", "200", "0"},
     {.g = "28", .gBand = "650 ≤ B < 800 mm", .k = "1.47000003", .kBand = "200 ≤ L < 250 m",
      .m = "401.6", .n = "0.02643596722607878",
      .product = "10.616684437993237", .z = "0",
      .p = "10.61668", .t = "1234.1896212100983", .tRounded = "1234",
      .f = "4936.758484840393", .fRounded = "4937"},
     ",28,1.47,76.39437,11"},
    {"L from 160 m",
     {.width = "900", .speed = "2.5", .diameter = "630",
      .length = "180000", .capacity = "400", .lift = "1000"},
     {"900", "2.5", "0.629999995", "180", "400", "1"},
     {.g = "40", .gBand = "800 ≤ B < 1000 mm", .k = "1.59000003", .kBand = "160 ≤ L < 200 m",
      .m = "760", .n = "0.023395095336055546",
      .product = "17.780272455402216", .z = "1.0899182561307903",
      .p = "18.87019", .t = "2211.209031916353", .tRounded = "2211",
      .f = "7019.711265563965", .fRounded = "7020"},
     ",40,1.59,75.78807,22"},
    {"L from 125 m",
     {.width = "1100", .speed = "1.25", .diameter = "500",
      .length = "140000", .capacity = "500", .lift = "-2000"},
     {"1100", "1.25", "0.5", "140", "500", "-2"},
     {.g = "56", .gBand = "1000 ≤ B < 1200 mm", .k = "1.64999998", .kBand = "125 ≤ L < 160 m",
      .m = "752", .n = "0.01888283309255212",
      .product = "14.199890485599195", .z = "-2.7247956403269753",
      .p = "11.47509", .t = "2134.3676319122314", .tRounded = "2134",
      .f = "8537.470527648926", .fRounded = "8537"},
     ",56,1.65,47.74648,15"},
    {"L from 100 m",
     {.width = "1300", .speed = "1.6", .diameter = "630",
      .length = "110000", .capacity = "700", .lift = "4000"},
     {"1300", "1.60000002", "0.629999995", "110", "700", "4"},
     {.g = "70", .gBand = "1200 ≤ B < 1400 mm", .k = "1.79999995", .kBand = "100 ≤ L < 125 m",
      .m = "1103.2000060081482", .n = "0.01618528531300925",
      .product = "17.855606854555397", .z = "7.629427792915531",
      .p = "25.48503", .t = "4666.150511678177", .tRounded = "4666",
      .f = "14813.17633966839", .fRounded = "14813"},
     ",70,1.8,48.50436,30"},
    {"L from 80 m",
     {.width = "1500", .speed = "2", .diameter = "800",
      .length = "90000", .capacity = "1500", .lift = "2500"},
     {"1500", "2", "0.800000012", "90", "1500", "2.5"},
     {.g = "85", .gBand = "1400 ≤ B < 1600 mm", .k = "1.89999998", .kBand = "80 ≤ L < 100 m",
      .m = "2112", .n = "0.013978201147036918",
      .product = "29.52196082254197", .z = "10.217983651226158",
      .p = "39.73994", .t = "7391.629779333319", .tRounded = "7392",
      .f = "18479.074172973633", .fRounded = "18479"},
     ",85,1.9,47.74648,45"},
    {"L from 63 m",
     {.width = "1700", .speed = "2.5", .diameter = "1000",
      .length = "70000", .capacity = "3000", .lift = "6000"},
     {"1700", "2.5", "1", "70", "3000", "6"},
     {.g = "105", .gBand = "1600 ≤ B < 1800 mm", .k = "2", .kBand = "63 ≤ L < 80 m",
      .m = "3945", .n = "0.011444141433576797",
      .product = "45.147137955460465", .z = "49.04632152588556",
      .p = "94.19346", .t = "17519.983291625977", .tRounded = "17520",
      .f = "35039.96658325195", .fRounded = "35040"},
     ",105,2,47.74648,110"},
    {"L from 50 m, B from 1800",
     {.width = "1800", .speed = "3.15", .diameter = "1200",
      .length = "55000", .capacity = "4000", .lift = "0"},
     {"1800", "3.1500001", "1.20000005", "55", "4000", "0"},
     {.g = "120", .gBand = "B ≥ 1800 mm", .k = "2.20000005", .kBand = "50 ≤ L < 63 m",
      .m = "5360.8000411987305", .n = "0.009891008167687483",
      .product = "53.02371699283604", .z = "0",
      .p = "53.02372", .t = "9392.772632636461", .tRounded = "9393",
      .f = "15654.620432335372", .fRounded = "15655"},
     ",120,2.2,50.13381,55"},
    {"L from 40 m",
     {.width = "400", .speed = "0.8", .diameter = "400",
      .length = "45000", .capacity = "60", .lift = "500"},
     {"400", "0.800000012", "0.400000006", "45", "60", "0.5"},
     {.g = "17", .gBand = "B < 650 mm", .k = "2.4000001", .kBand = "40 ≤ L < 50 m",
      .m = "108.96000072956085", .n = "0.008828338028137293",
      .product = "0.9619357179866491", .z = "0.08174386920980926",
      .p = "1.04368", .t = "242.65550583600998", .tRounded = "243",
      .f = "1213.2775111008061", .fRounded = "1213"},
     ",17,2.4,38.19719,1.1"},
    {"L from 32 m",
     {.width = "650", .speed = "1", .diameter = "500",
      .length = "35000", .capacity = "100", .lift = "1500"},
     {"650", "1", "0.5", "35", "100", "1.5"},
     {.g = "28", .gBand = "650 ≤ B < 800 mm", .k = "2.5999999", .kBand = "32 ≤ L < 40 m",
      .m = "200.8", .n = "0.007438691658975324",
      .product = "1.4936892851222452", .z = "0.4087193460490463",
      .p = "1.902409", .t = "442.3099994659424", .tRounded = "442",
      .f = "1769.2399978637695", .fRounded = "1769"},
     ",28,2.6,38.19719,2.2"},
    {"L from 25 m",
     {.width = "800", .speed = "1.25", .diameter = "500",
      .length = "28000", .capacity = "250", .lift = "0"},
     {"800", "1.25", "0.5", "28", "250", "0"},
     {.g = "40", .gBand = "800 ≤ B < 1000 mm", .k = "2.9000001", .kBand = "25 ≤ L < 32 m",
      .m = "430", .n = "0.0066376022497542176",
      .product = "2.8541689673943136", .z = "0",
      .p = "2.854169", .t = "530.8754138946533", .tRounded = "531",
      .f = "2123.5016555786133", .fRounded = "2124"},
     ",40,2.9,47.74648,3"},
    {"L from 20 m",
     {.width = "1000", .speed = "1.6", .diameter = "630",
      .length = "22000", .capacity = "400", .lift = "3000"},
     {"1000", "1.60000002", "0.629999995", "22", "400", "3"},
     {.g = "56", .gBand = "1000 ≤ B < 1200 mm", .k = "3.20000005", .kBand = "20 ≤ L < 25 m",
      .m = "722.5600048065185", .n = "0.005754768349494205",
      .product = "4.1581654462709325", .z = "3.2697547683923704",
      .p = "7.42792", .t = "1360.0057594656594", .tRounded = "1360",
      .f = "4317.478634156605", .fRounded = "4317"},
     ",56,3.2,48.50436,7.5"},
    {"L from 16 m",
     {.width = "1200", .speed = "2", .diameter = "800",
      .length = "18000", .capacity = "900", .lift = "-1000"},
     {"1200", "2", "0.800000012", "18", "900", "-1"},
     {.g = "70", .gBand = "1200 ≤ B < 1400 mm", .k = "3.5999999", .kBand = "16 ≤ L < 20 m",
      .m = "1404", .n = "0.005297002466075755",
      .product = "7.43699146237036", .z = "-2.4523160762942777",
      .p = "4.984675", .t = "927.1496395938043", .tRounded = "927",
      .f = "2317.8740644454956", .fRounded = "2318"},
     ",70,3.6,47.74648,5.5"},
    {"L from 10 m",
     {.width = "1400", .speed = "2.5", .diameter = "1000",
      .length = "12000", .capacity = "1500", .lift = "2000"},
     {"1400", "2.5", "1", "12", "1500", "2"},
     {.g = "85", .gBand = "1400 ≤ B < 1600 mm", .k = "4.0999999", .kBand = "10 ≤ L < 16 m",
      .m = "2265", .n = "0.004021798181679985",
      .product = "9.109372881505166", .z = "8.174386920980927",
      .p = "17.28376", .t = "3214.7793731689453", .tRounded = "3215",
      .f = "6429.558746337891", .fRounded = "6430"},
     ",85,4.1,47.74648,18.5"},
    {"L from 9 m",
     {.width = "1600", .speed = "2", .diameter = "800",
      .length = "9500", .capacity = "2000", .lift = "500"},
     {"1600", "2", "0.800000012", "9.5", "2000", "0.5"},
     {.g = "105", .gBand = "1600 ≤ B < 1800 mm", .k = "4.5", .kBand = "9 ≤ L < 10 m",
      .m = "2756", .n = "0.0034945503306100575",
      .product = "9.63098071116132", .z = "2.7247956403269753",
      .p = "12.35578", .t = "2298.1745165910497", .tRounded = "2298",
      .f = "5745.436205863953", .fRounded = "5745"},
     ",105,4.5,47.74648,15"},
    {"L from 8 m",
     {.width = "1800", .speed = "4", .diameter = "1200",
      .length = "8500", .capacity = "5000", .lift = "1000"},
     {"1800", "4", "1.20000005", "8.5", "5000", "1"},
     {.g = "120", .gBand = "B ≥ 1800 mm", .k = "5.0999999", .kBand = "8 ≤ L < 9 m",
      .m = "6728", .n = "0.0035435965847761997",
      .product = "23.841317822374272", .z = "13.623978201634877",
      .p = "37.4653", .t = "5226.409236685794", .tRounded = "5226",
      .f = "8710.681715011597", .fRounded = "8711"},
     ",120,5.1,63.66197,45"},
    {"L from 6 m",
     {.width = "500", .speed = "2", .diameter = "400",
      .length = "7000", .capacity = "150", .lift = "200"},
     {"500", "2", "0.400000006", "7", "150", "0.200000003"},
     {.g = "17", .gBand = "B < 650 mm", .k = "5.9000001", .kBand = "6 ≤ L < 8 m",
      .m = "272.4", .n = "0.003376021777475074",
      .product = "0.91962833218421", .z = "0.08174387042788783",
      .p = "1.001372", .t = "93.1276176739874", .tRounded = "93",
      .f = "465.63808143138885", .fRounded = "466"},
     ",17,5.9,95.49296,1.1"},
    {"L from 5 m",
     {.width = "650", .speed = "2.5", .diameter = "500",
      .length = "5500", .capacity = "300", .lift = "0"},
     {"650", "2.5", "0.5", "5.5", "300", "0"},
     {.g = "28", .gBand = "650 ≤ B < 800 mm", .k = "6.5999999", .kBand = "5 ≤ L < 6 m",
      .m = "552", .n = "0.0029673023431153332",
      .product = "1.637950893399664", .z = "0",
      .p = "1.637951", .t = "152.3294334411621", .tRounded = "152",
      .f = "609.3177337646484", .fRounded = "609"},
     ",28,6.6,95.49297,2.2"},
    {"L from 4 m",
     {.width = "800", .speed = "3.15", .diameter = "630",
      .length = "4000", .capacity = "500", .lift = "800"},
     {"800", "3.1500001", "0.629999995", "4", "500", "0.800000012"},
     {.g = "40", .gBand = "800 ≤ B < 1000 mm", .k = "7.5999999", .kBand = "4 ≤ L < 5 m",
      .m = "953.6000137329102", .n = "0.002485013537251008",
      .product = "2.369708943249029", .z = "1.089918272371838",
      .p = "3.459627", .t = "321.74531291230085", .tRounded = "322",
      .f = "1021.4136995160027", .fRounded = "1021"},
     ",40,7.6,95.49297,4"},
    {"L below 4 m",
     {.width = "1000", .speed = "4", .diameter = "800",
      .length = "2000", .capacity = "1000", .lift = "300"},
     {"1000", "4", "0.800000012", "2", "1000", "0.300000012"},
     {.g = "56", .gBand = "1000 ≤ B < 1200 mm", .k = "9", .kBand = "L < 4 m",
      .m = "1806.4", .n = "0.0014713896128884453",
      .product = "2.657918196721688", .z = "0.8174387245801878",
      .p = "3.475357", .t = "323.20818882000725", .tRounded = "323",
      .f = "808.0204600095749", .fRounded = "808"},
     ",56,9,95.49296,4"},
    {"B just below 650",
     {.width = "649.9", .speed = "1.6", .diameter = "500",
      .length = "50000", .capacity = "200", .lift = "5000"},
     {"649.900024", "1.60000002", "0.5", "50", "200", "5"},
     {.g = "17", .gBand = "B < 650 mm", .k = "2.20000005", .kBand = "50 ≤ L < 63 m",
      .m = "297.9200014591217", .n = "0.008991825606988623",
      .product = "2.678844697954218", .z = "2.7247956403269753",
      .p = "5.40364", .t = "785.2164650676182", .tRounded = "785",
      .f = "3140.8658602704727", .fRounded = "3141"},
     ",17,2.2,61.1155,5.5"},
    {"P below the smallest motor",
     {.width = "500", .speed = "0.8", .diameter = "400",
      .length = "1000", .capacity = "1", .lift = "0"},
     {"500", "0.800000012", "0.400000006", "1", "1", "0"},
     {.g = "17", .gBand = "B < 650 mm", .k = "9", .kBand = "L < 4 m",
      .m = "49.96000072956085", .n = "0.0007356948064442227",
      .product = "0.036755313066687494", .z = "0",
      .p = "0.03675531", .t = "8.545610094442964", .tRounded = "9",
      .f = "42.728049835517254", .fRounded = "43"},
     ",17,9,38.19719,0.06"},
    {"P beyond 315 kW",
     {.width = "1800", .speed = "6.5", .diameter = "1200",
      .length = "1000000", .capacity = "9083", .lift = "100000"},
     {"1800", "6.5", "1.20000005", "1000", "9083", "100"},
     {.g = "120", .gBand = "B ≥ 1800 mm", .k = "1.08000004", .kBand = "L ≥ 900 m",
      .m = "11891", .n = "0.08828338028137293",
      .product = "1049.7776749258055", .z = "2474.9318801089917",
      .p = "3524.709", .t = "302582.76367620256", .tRounded = "302583",
      .f = "504304.58608774043", .fRounded = "504305"},
     ",120,1.08,103.4507,"},
    {"P below zero, load drives the belt",
     {.width = "800", .speed = "1.6", .diameter = "500",
      .length = "50000", .capacity = "200", .lift = "-20000"},
     {"800", "1.60000002", "0.5", "50", "200", "-20"},
     {.g = "40", .gBand = "800 ≤ B < 1000 mm", .k = "2.20000005", .kBand = "50 ≤ L < 63 m",
      .m = "430.40000343322754", .n = "0.008991825606988623",
      .product = "3.8700817721188865", .z = "-10.899182561307901",
      .p = "-7.029101", .t = "-1021.4162085739343", .tRounded = "-1021",
      .f = "-4085.6648342957374", .fRounded = "-4086"},
     ",40,2.2,61.1155,"},
    {"drum diameter 0",
     {.width = "800", .speed = "1.6", .diameter = "0",
      .length = "50000", .capacity = "200", .lift = "5000"},
     {"800", "1.60000002", "0", "50", "200", "5"},
     {.g = "40", .gBand = "800 ≤ B < 1000 mm", .k = "2.20000005", .kBand = "50 ≤ L < 63 m",
      .m = "430.40000343322754", .n = "0.008991825606988623",
      .product = "3.8700817721188865", .z = "2.7247956403269753",
      .p = "6.594877", .t = "0", .tRounded = "0",
      .f = "3833.272340397949", .fRounded = "3833"},
     ",40,2.2,,7.5"},
};
// clang-format on

class ExplainResult : public testing::TestWithParam<ResultRow> {};

// Works out the row's texts once. The same Working then feeds both the --explain block and the
// plant-list columns, so the two are checked against the same result.
TEST_P(ExplainResult, EveryFigureOfTheBlockAndTheColumns) {
    const ResultRow& row = GetParam();
    const Working working = WorkOut(row.texts);
    // This is a fatal assertion. A row that unexpectedly yields a message or a fault stops here,
    // before any figure lines are searched for in a block that lacks them.
    ASSERT_EQ(working.calculation.kind, OutcomeKind::Result);
    const std::string block = plant::WorkingText(row.texts, working);

    // Each input gets a line made of its caption, its English name, the symbol, the value as
    // written, the unit and the raw text in quotes. row.texts.*names.text is a pointer to member
    // that picks the raw text of this field out of InputTexts.
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        const FieldRecord& names = kFields[i];
        // A field whose value unit is "m" was typed in mm, so its line ends with ", in mm)". For
        // example, L's line ends with `= 50 m  (text "50000", in mm)`, while B's ends with `(text
        // "800")`.
        const bool mm = names.valueUnit == "m";
        EXPECT_TRUE(HasLine(block, std::string(names.caption) + " " + std::string(names.english) +
                                       "  " + std::string(names.symbol) + " = " + row.values[i] +
                                       " " + std::string(names.valueUnit) + "  (text \"" +
                                       std::string(row.texts.*names.text) +
                                       (mm ? "\", in mm)" : "\")")));
    }
    // Each figure must appear as a whole line with its formula text, including the two spaces
    // before each parenthesis. A change to a caption or to spacing fails every row at once.
    const Figures& f = row.figures;
    EXPECT_TRUE(HasLine(block, "移动质量 moving mass per metre  G = " + std::string(f.g) +
                                   " kg/m  (belt-width band " + f.gBand + ")"));
    EXPECT_TRUE(HasLine(block, "长度系数 length coefficient  K = " + std::string(f.k) +
                                   "  (length band " + f.kBand + ")"));
    // Worked example: 40·3.6·1.6000000238 + 200 = 430.40000343…, which is why M carries digits
    // beyond 430.4.
    EXPECT_TRUE(HasLine(block, "载荷 load  M = G·3.6·v + Q = " + std::string(f.m) + " t/h"));
    // Worked example: 2.20000005·0.03·50 / 367 = 0.0089918256…; K keeps its single-precision
    // digits.
    EXPECT_TRUE(HasLine(block, "长度项 length term  N = K·0.03·L / 367 = " + std::string(f.n)));
    EXPECT_TRUE(HasLine(block, "乘积 product  M·N = " + std::string(f.product) + " kW"));
    // Z is negative for a negative lift, as in the falling rows. A large enough negative Z makes P
    // negative.
    EXPECT_TRUE(HasLine(block, "提升项 lift term  Z = H·Q / 367 = " + std::string(f.z) + " kW"));
    EXPECT_TRUE(HasLine(block, "功率 drive power  P = M·N + Z = " + std::string(f.p) +
                                   " kW  (rounded to single precision, as the panel writes it)"));
    // Worked example: 0.5·6.594877/1.6·500·0.93 = 958.318…, which is rounded to 958.
    EXPECT_TRUE(HasLine(block, "转矩 drum torque  T = D·P/v · 500 · 0.93 = " + std::string(f.t) +
                                   " N·m, rounded " + f.tRounded + " N·m"));
    // Worked example: 6.594877/1.6·1000·0.93 = 3833.272…, which is rounded to 3833. F does not
    // depend on D, so the D = 0 row still has an F.
    EXPECT_TRUE(HasLine(block, "驱动力 circumferential drive force  F = P/v · 1000 · 0.93 = " +
                                   std::string(f.f) + " N, rounded " + f.fRounded + " N"));

    // The columns, and the drum speed and motor output against the test's own formulas.
    std::string columns;
    // AppendColumns appends to the string it is given. Starting from an empty string makes the
    // result exactly the four leading-comma fields, which can then be compared in full.
    plant::AppendColumns(columns, working.inputs, working.calculation);
    EXPECT_EQ(columns, row.columns);
    // The expected columns, not the produced ones, are split. This checks the table's own drum
    // speed and rating against the formulas below, independently of the program.
    const std::vector<std::string> fields = SplitColumns(row.columns);
    // The fatal check keeps fields[2] and fields[3] from being read out of range when a row's
    // column text is malformed.
    ASSERT_EQ(fields.size(), 4U);
    // Each comparison is exact text. The row's drum speed must equal the %.7g text of 60·v/(π·D),
    // and its rating must equal the first step not below the block's P.
    EXPECT_EQ(fields[2], DrumSpeedByHand(row.values[1], row.values[2]));
    EXPECT_EQ(fields[3], RatingByHand(f.p));
    // The drum-speed line has two forms. The "none for D = 0" form is expected exactly when the
    // third column is empty.
    EXPECT_TRUE(
        HasLine(block, fields[2].empty()
                           ? std::string("滚筒转速 drum speed  n = 60·v / (π·D): none for D = 0")
                           : "滚筒转速 drum speed  n = 60·v / (π·D) = " + fields[2] + " rpm"));
    const std::string rating = "标准电机功率 standard motor output  ";
    // The three rating forms are chosen by the expected fourth column and P's text. A non-empty
    // column means rated. An empty column with P starting with '-' or equal to "0" means the P ≤ 0
    // line. Any other empty column means the beyond-315 kW line. For example, "3524.709" takes the
    // last branch.
    if (!fields[3].empty()) {
        EXPECT_TRUE(HasLine(block, rating + fields[3] +
                                       " kW  (the smallest of the IEC 60072-1 series at least P, "
                                       "no margin added)"));
    } else if (f.p[0] == '-' || std::string(f.p) == "0") {
        EXPECT_TRUE(HasLine(block, rating + "none: P ≤ 0, the load drives the belt, and no motor "
                                            "output follows from P"));
    } else {
        EXPECT_TRUE(HasLine(
            block, rating + "none: P is beyond the IEC 60072-1 series, which ends at 315 kW"));
    }
}

// Test names come from the row names, with every character that is not a letter or digit replaced
// by '_'. For example, "L from 900 m, B below 650" becomes "L_from_900_m__B_below_650". The
// resulting names must stay distinct across rows.
INSTANTIATE_TEST_SUITE_P(Rows, ExplainResult, testing::ValuesIn(kResultRows),
                         [](const testing::TestParamInfo<ResultRow>& param) {
                             std::string name = param.param.name;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) {
                                     // The cast to unsigned char keeps std::isalnum defined for
                                     // bytes above 127, which a plain char could pass as negative.
                                     return !std::isalnum(static_cast<unsigned char>(c));
                                 },
                                 '_');
                             return name;
                         });

// Rows whose outcome is no result: the block names the rule, the empty fields or the
// fault, and a plant list's four columns stay empty.
struct MessageRow {
    // The name is used as the test name as it stands, so it must already consist only of letters,
    // digits and underscores.
    const char* name;
    InputTexts texts;
    // Each listed line must appear in full somewhere in the block. The block may hold other lines,
    // and their order is not checked.
    std::vector<std::string> lines;  // each a whole line of the block
};

// As for ResultRow, failure messages show only the row's name.
void PrintTo(const MessageRow& row, std::ostream* out) {
    *out << row.name;
}

// The start of the line written when no limit rule rejects the inputs. Each row completes it with
// the rule that allows its Q, for example "rule 19 (B ≤ 800, v ≤ 1.6) allows Q = 200 ≤ 397 t/h".
const std::string kNoRule = "限制规则 limit rules  none of the 65 matched; ";
// Identical to the worked example's G line. The message rows that reuse it all have B = 800 and so
// fall into the same belt-width band.
const std::string kWorkedG =
    "移动质量 moving mass per metre  G = 40 kg/m  (belt-width band 800 ≤ B < 1000 mm)";
// Identical to the worked example's K line, which holds for the rows with L = 50000 mm, that is 50
// m in the band 50 ≤ L < 63 m.
const std::string kWorkedK =
    "长度系数 length coefficient  K = 2.20000005  (length band 50 ≤ L < 63 m)";

// clang-format off
const MessageRow kMessageRows[] = {
    {"width_range_rule",
     {.width = "299", .speed = "1.6", .diameter = "500",
      .length = "50000", .capacity = "200", .lift = "5000"},
     {"限制规则 limit rule  rule 1: B < 300",
      "提示 message  此规格输未在内  (this belt width is not covered)"}},
    {"capacity_rule",
     {.width = "800", .speed = "1.6", .diameter = "500",
      .length = "50000", .capacity = "398", .lift = "5000"},
     {"限制规则 limit rule  rule 19: B ≤ 800, v ≤ 1.6, Q = 398 > 397 t/h",
      "提示 message  此规格输送量不大于397T  (for this width and speed the capacity is at most 397 "
      "t/h)"}},
    {"capacity_rule_half_a_tonne_over",
     {.width = "800", .speed = "1.6", .diameter = "500",
      .length = "50000", .capacity = "397.5", .lift = "5000"},
     {"限制规则 limit rule  rule 19: B ≤ 800, v ≤ 1.6, Q = 397.5 > 397 t/h"}},
    {"speed_limit_rule",
     {.width = "500", .speed = "2.51", .diameter = "500",
      .length = "50000", .capacity = "10", .lift = "5000"},
     {"限制规则 limit rule  rule 8: B ≤ 500, v > 2.5",
      "提示 message  此规格带速应在2.5m/s内  (for this width the belt speed must stay "
      "within 2.5 m/s)"}},
    {"belt_width_advice",
     {.width = "1600", .speed = "1.6", .diameter = "500",
      .length = "50000", .capacity = "10", .lift = "5000"},
     {"限制规则 limit rule  rule 51: B ≥ 1600, v < 2",
      "提示 message  你还是用带宽1400的吧  (better use the belt width 1400)"}},
    {"not_supported_speed",
     {.width = "1600", .speed = "5.01", .diameter = "500",
      .length = "50000", .capacity = "10", .lift = "5000"},
     {"限制规则 limit rule  rule 57: B ≤ 1600, v > 5",
      "提示 message  此种规格，目前暂不支持了  (this combination is not supported at present)"}},
    {"not_supported_width",
     {.width = "1801", .speed = "2", .diameter = "500",
      .length = "50000", .capacity = "10", .lift = "5000"},
     {"限制规则 limit rule  rule 65: B > 1800",
      "提示 message  此种规格，目前暂不支持  (this width is not supported at present)"}},
    {"missing_fields",
     {.width = "800", .speed = "", .diameter = "500",
      .length = "50000", .capacity = "200", .lift = ""},
     {"带速 belt speed  v: empty", "提升高度 lift height  H: empty",
      "带宽 belt width  B = 800 mm  (text \"800\")",
      "缺少 missing  empty fields: 带速 belt speed, 提升高度 lift height; no limit rule and no "
      "power is worked out"}},
    {"zero_speed",
     {.width = "800", .speed = "0", .diameter = "500",
      .length = "50000", .capacity = "100", .lift = "0"},
     {kNoRule + "rule 16 (B ≤ 800, v ≤ 0.8) allows Q = 100 ≤ 198 t/h", kWorkedG, kWorkedK,
      "载荷 load  M = G·3.6·v + Q = 100 t/h",
      "长度项 length term  N = K·0.03·L / 367 = 0.008991825606988623",
      "乘积 product  M·N = 0.8991825606988623 kW", "提升项 lift term  Z = H·Q / 367 = 0 kW",
      "错误 error  带速不能为零  (v = 0: the torque and the force would divide by it)"}},
    {"length_beyond_single_precision",
     {.width = "800", .speed = "1.6", .diameter = "500",
      .length = "1e42", .capacity = "200", .lift = "5000"},
     {"水平投影长 horizontal projected length  L: beyond single precision  (text \"1e42\", in mm)",
      kNoRule + "rule 19 (B ≤ 800, v ≤ 1.6) allows Q = 200 ≤ 397 t/h",
      "错误 error  输入数值超出范围  (L beyond single precision)"}},
    {"torque_beyond_32_bits",
     {.width = "800", .speed = "1e-30", .diameter = "500",
      .length = "50000", .capacity = "100", .lift = "0"},
     {"带速 belt speed  v = 1e-30 m/s  (text \"1e-30\")",
      kNoRule + "rule 16 (B ≤ 800, v ≤ 0.8) allows Q = 100 ≤ 198 t/h", kWorkedG, kWorkedK,
      "载荷 load  M = G·3.6·v + Q = 100 t/h",
      "错误 error  计算结果超出范围  (P = 0.8991826 kW, T = 2.0905994408593332e+32 N·m, "
      "F = 8.362397763437333e+32 N: beyond the 32-bit range)"}},
};
// clang-format on

class ExplainMessage : public testing::TestWithParam<MessageRow> {};

// The row's outcome must be something other than a result, that is a rule, missing fields or an
// error. Every listed line must be present, and the block must stop before P.
TEST_P(ExplainMessage, NamesTheRuleOrFaultAndLeavesTheColumnsEmpty) {
    const MessageRow& row = GetParam();
    const Working working = WorkOut(row.texts);
    // This is fatal, so a row that unexpectedly yields a result is not checked for lines that
    // would then be missing.
    ASSERT_NE(working.calculation.kind, OutcomeKind::Result);
    const std::string block = plant::WorkingText(row.texts, working);
    for (const std::string& line : row.lines) {
        EXPECT_TRUE(HasLine(block, line));
    }
    // Neither the P line nor the motor-output line may appear, even in rows such as "zero_speed"
    // that get as far as Z.
    EXPECT_EQ(block.find("功率 drive power"), std::string::npos) << block;
    EXPECT_EQ(block.find("标准电机功率"), std::string::npos) << block;
    std::string columns;
    plant::AppendColumns(columns, working.inputs, working.calculation);
    // Every outcome without a result gives four empty fields, so a plant list keeps its column
    // count on every row.
    EXPECT_EQ(columns, ",,,,");
}

// The message rows' names are used unchanged, since they are already valid test names.
INSTANTIATE_TEST_SUITE_P(Rows, ExplainMessage, testing::ValuesIn(kMessageRows),
                         [](const testing::TestParamInfo<MessageRow>& param) {
                             return std::string(param.param.name);
                         });

// The motor output at the edges of the series. The series is compared in single precision,
// as the power is held, so a power that the panel writes as 1.1 takes the 1.1 kW motor.
struct RatingCase {
    // Printed with each failing expectation, because the cases run in one loop rather than as
    // separate tests.
    const char* name;
    // Given as a float, because the rating is chosen from the power as held in single precision.
    float power;
    RatingKind kind;
    // The expected output in kW, compared exactly. It is 0 whenever the kind is not Rated.
    float output;
};

TEST(StandardMotorRating, TakesTheSmallestOutputNotBelowThePower) {
    // nextafter(7.5f, 8.0f) is the smallest float above 7.5, so even the least excess over a step
    // moves up to the next step, 11. Likewise, nextafter(315.0f, 316.0f) is the first power beyond
    // the series. -0.0f compares equal to 0, so it is NoPower as well. 1e-30f is positive and
    // takes the smallest step, 0.06.
    const RatingCase cases[] = {
        {"on a step", 7.5f, RatingKind::Rated, 7.5f},
        {"just above a step", std::nextafter(7.5f, 8.0f), RatingKind::Rated, 11},
        {"typed as 1.1", 1.1f, RatingKind::Rated, 1.1f},
        {"tiny", 1e-30f, RatingKind::Rated, 0.06f},
        {"the largest", 315, RatingKind::Rated, 315},
        {"just beyond the series", std::nextafter(315.0f, 316.0f), RatingKind::BeyondSeries, 0},
        {"zero", 0, RatingKind::NoPower, 0},
        {"minus zero", -0.0f, RatingKind::NoPower, 0},
        {"negative", -7, RatingKind::NoPower, 0},
    };
    // EXPECT_EQ on floats is an exact comparison, so the output must equal the float literal
    // exactly, for example 1.1f and not 1.1.
    for (const RatingCase& c : cases) {
        const MotorRating rating = StandardMotorRating(c.power);
        EXPECT_EQ(rating.kind, c.kind) << c.name;
        EXPECT_EQ(rating.output, c.output) << c.name;
    }
}

// Every value of the two tables comes with the band it was taken from, and the band holds
// the value that was looked up.
TEST(TableBands, HoldTheKeyAndGiveTheTablesValue) {
    // Steps of 0.5 are exact in float for every key from -10 up to 2199.5, so the loop visits 4420
    // keys without drift, each band edge among them. The same keys are used for both tables: the
    // width bands are in mm and the length bands in m.
    for (float key = -10; key < 2200; key += 0.5f) {
        const TableBand mass = MovingMassBand(key);
        // The band must carry exactly the value that the plain table lookup returns for the same
        // key, so the block's G and K can never differ from the ones used in the power.
        EXPECT_EQ(mass.value, MovingMass(key)) << key;
        // Bands are half-open, from ≤ key < below. The key at an edge belongs to the upper band,
        // as with 650 mm and 900 m in the row table. The check covers keys below the first edge
        // and above the last, so the outer bands must reach them.
        EXPECT_TRUE(mass.from <= key && key < mass.below) << key;
        const TableBand length = LengthCoefficientBand(key);
        EXPECT_EQ(length.value, LengthCoefficient(key)) << key;
        EXPECT_TRUE(length.from <= key && key < length.below) << key;
    }
}

// The file is read in binary mode, so line ends are compared byte for byte. A file that cannot be
// opened gives an empty string, which the callers' assertions then report.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The root of the source tree, taken from the KORVEL_SOURCE_DIR macro. Both documentation paths
// below are relative to it.
const std::string kSourceDir = KORVEL_SOURCE_DIR;

// The documented table of the limit rules is the rule table itself, so that the CSV's rule
// column can be looked up there without the two ever disagreeing.
TEST(Readme, ListsTheLimitRulesAsTheTableHasThem) {
    const std::string readme = ReadFile(kSourceDir + "/docs/rules.md");
    const std::string begin = "<!-- limit rules: generated, see above -->\n";
    const std::string end = "<!-- end of limit rules -->\n";
    // Both markers must be present. The table is the text strictly between them, starting right
    // after the begin marker's newline.
    const std::size_t from = readme.find(begin);
    const std::size_t to = readme.find(end);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    // The length is the end marker's position minus the end of the begin marker, so the end marker
    // must come after the begin marker.
    const std::string table = readme.substr(from + begin.size(), to - from - begin.size());
    // An empty line on either side, so that Markdown sees a table.
    const std::string expected = "\n" + plant::LimitRuleTable() + "\n";
    // On failure, the whole expected region is printed, so the text between the markers can be
    // replaced with it.
    EXPECT_TRUE(table == expected) << "docs/rules.md must hold between its two markers:\n"
                                   << expected;
}

// The README shows the worked example's working as korvel-calc writes it (the cli.explain
// tests compare the tool's output with the same file).
TEST(Readme, ShowsTheWorkingOfTheWorkedExample) {
    const std::string readme = ReadFile(kSourceDir + "/README.md");
    // The expected text is the same file that the command-line tests compare the tool's output
    // with. So README, file and tool have to agree.
    const std::string working = ReadFile(kSourceDir + "/tests/cli/data/worked_example.explain.txt");
    // An empty file would make the search below match any "--explain" line directly followed by a
    // closing fence, so it is rejected first.
    ASSERT_FALSE(working.empty());
    // The working must follow "--explain" and a newline directly, and be followed at once by the
    // closing code fence. The file therefore has to end with a newline for the fence to stand on
    // its own line.
    EXPECT_NE(readme.find("--explain\n" + working + "```\n"), std::string::npos);
}

}  // namespace
}  // namespace korvel
