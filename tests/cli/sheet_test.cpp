// The calculation sheets (计算书) as the plant-list core makes them: which rows get one, the
// number and name from the list, the inputs as typed, the rule, the method's rows, the motor
// chosen with a margin (the margins below were multiplied out by hand from the worked
// example's P = 6.594877 kW), the notes and the signature boxes.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "plant/plant_list.h"
#include "plant/sheet.h"

namespace korvel::plant {
namespace {

// Inputs as typed for the worked example; the length is in millimetres (50000 gives the "50 ≤ L <
// 63 m" row). Tests copy this and change one field to reach a limit, a huge power or a falling
// load.
const InputTexts kWorkedExample{.width = "800",
                                .speed = "1.6",
                                .diameter = "500",
                                .length = "50000",
                                .capacity = "200",
                                .lift = "5000"};

// The sheets of a list, and the list's summary.
struct ListSheets {
    // Filled through Options::sheets, in the order the run hands them over.
    std::vector<SheetConveyor> conveyors;
    // Copied only after Finish, so it counts every row of the list.
    Summary summary;
    // The CSV bytes the run writes, kept so a list can be fed back as its own output.
    std::string output;
};

// Any sheets callback in the caller's options is replaced here. The sink always returns true, so
// writing never stops the run. EXPECT rather than ASSERT lets a failed feed still return what was
// gathered.
ListSheets SheetsOfList(std::string_view list, Options options = {}) {
    ListSheets sheets;
    // Captures `sheets` by reference; that is sound only because `run` ends within this function.
    options.sheets = [&](SheetConveyor conveyor) {
        sheets.conveyors.push_back(std::move(conveyor));
    };
    Run run(
        options,
        [&](std::string_view bytes) {
            sheets.output.append(bytes);
            return true;
        },
        nullptr);
    EXPECT_TRUE(run.Feed(list));
    EXPECT_TRUE(run.Finish());
    // Read after Finish: a summary taken before it could miss the last row.
    sheets.summary = run.summary();
    return sheets;
}

// A fresh book each call, so the page numbers "第 i / n 页" count only these conveyors, in this
// order.
std::string Body(const std::vector<SheetConveyor>& conveyors, SheetOptions options = {}) {
    SheetBook book(std::move(options));
    for (const SheetConveyor& conveyor : conveyors) {
        book.Add(conveyor);
    }
    return book.Body();
}

std::string SingleSheet(const InputTexts& texts, SheetOptions options = {}) {
    // Number and name are empty, as for a sheet made outside any list.
    return Body({ConveyorOfTexts(texts, "", "")}, std::move(options));
}

// The sheets of a body, one string each.
std::vector<std::string> Pages(const std::string& body) {
    constexpr std::string_view kStart = "<section class=\"sheet\">";
    std::vector<std::string> pages;
    // Text before the first section is dropped; each page runs up to the next section start or to
    // the end of the body.
    for (std::size_t at = body.find(kStart); at != std::string::npos;) {
        const std::size_t next = body.find(kStart, at + kStart.size());
        // A count of npos makes substr take the rest, so the last page ends with the body. With
        // starts at 0 and 100 in a 150-byte body, this gives [0,100) and [100,150).
        pages.push_back(body.substr(at, next == std::string::npos ? next : next - at));
        at = next;
    }
    return pages;
}

std::string SampleList() {
    // If the file is missing, the stream reads nothing and the list is empty; the tests then fail
    // on their counts, not here.
    std::ifstream in(std::string(KORVEL_SOURCE_DIR) + "/docs/examples/plant-list.csv",
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SheetMargin, ReadsAMarginFromOneToThreeAndNothingElse) {
    struct Case {
        std::string_view text;
        bool read;
        double margin;
    };
    // The range is inclusive at both ends and space around the number is ignored. A comma decimal,
    // trailing text or a sign is refused outright rather than read in part.
    const Case cases[] = {
        {"1.2", true, 1.2}, {" 1.15 ", true, 1.15}, {"1", true, 1},    {"3", true, 3},
        {"0.99", false, 0}, {"3.01", false, 0},     {"20", false, 0},  {"1,2", false, 0},
        {"1.2x", false, 0}, {"", false, 0},         {"abc", false, 0}, {"-1.2", false, 0},
    };
    for (const Case& c : cases) {
        const MarginReading reading = ReadMargin(c.text);
        EXPECT_EQ(reading.margin.has_value(), c.read) << c.text;
        // A reading holds either a margin or a fault, never both and never neither.
        EXPECT_EQ(reading.fault.empty(), c.read) << c.text;
        // Guarded so a failed has_value check is reported without reading an empty optional.
        if (c.read && reading.margin) {
            EXPECT_EQ(*reading.margin, c.margin) << c.text;
        }
    }
}

TEST(SheetIdentity, NumberAndNameColumnsByTheirChineseNames) {
    struct Case {
        std::vector<std::string> names;
        std::optional<std::size_t> number;
        std::optional<std::size_t> name;
    };
    // Names are trimmed (" 位号 ") and 设备编号 counts as a number column. Extra text such as "编号x" or
    // "名称 (中文)" matches nothing.
    const std::vector<Case> cases = {
        {{"编号", "名称", "带宽"}, 0, 1},
        {{"带宽", " 位号 ", "设备名称"}, 1, 2},
        {{"序号", "名称", "编号"}, 2, 1},  // 编号 before 序号, wherever it stands
        {{"设备编号", "备注"}, 0, std::nullopt},
        {{"带宽", "编号x", "名称 (中文)"}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const IdentityColumns found = FindIdentityColumns(c.names);
        // The first name only labels a failing case.
        EXPECT_EQ(found.number, c.number) << c.names[0];
        EXPECT_EQ(found.name, c.name) << c.names[0];
    }
}

TEST(SheetList, OneSheetForEachResultAndLimitNumberedAndNamedFromTheList) {
    const ListSheets sheets = SheetsOfList(SampleList());
    // Limits get a sheet as well as results; a row missing an input gets none.
    ASSERT_EQ(sheets.conveyors.size(), sheets.summary.results + sheets.summary.limits);
    EXPECT_LT(sheets.conveyors.size(), sheets.summary.rows);  // C-08 lacks its drum
    const std::string body = Body(sheets.conveyors, {.project = "XX 选煤厂", .date = "2026-12-13"});
    const std::vector<std::string> pages = Pages(body);
    ASSERT_EQ(pages.size(), sheets.conveyors.size());
    // The same total appears on every page, since one book numbers them all.
    const std::string total = " / " + std::to_string(pages.size()) + " 页";
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_NE(pages[i].find("第 " + std::to_string(i + 1) + total), std::string::npos) << i;
        EXPECT_NE(pages[i].find("XX 选煤厂"), std::string::npos);
        EXPECT_NE(pages[i].find("2026-12-13"), std::string::npos);
    }
    EXPECT_EQ(sheets.conveyors[0].number, "C-01");
    EXPECT_EQ(sheets.conveyors[0].name, "原煤受料");
    EXPECT_NE(pages[0].find("<td>C-01</td>"), std::string::npos);
    for (const SheetConveyor& conveyor : sheets.conveyors) {
        EXPECT_NE(conveyor.number, "C-08");
    }
}

TEST(SheetList, ABoundTellsTheFirstRowsAndTheSummaryCountsThemAll) {
    const ListSheets all = SheetsOfList(SampleList());
    Options bounded;
    // mostSheets bounds only the sheets handed over; it changes neither the counts nor the CSV
    // written.
    bounded.mostSheets = 2;
    const ListSheets first = SheetsOfList(SampleList(), bounded);
    ASSERT_EQ(first.conveyors.size(), 2U);
    EXPECT_EQ(first.conveyors[0].number, all.conveyors[0].number);
    EXPECT_EQ(first.conveyors[1].number, all.conveyors[1].number);
    EXPECT_EQ(first.summary.results + first.summary.limits, all.conveyors.size());
    EXPECT_EQ(first.output, all.output);
}

TEST(SheetList, TheSheetsAreTheSameWhateverHowTheListIsWritten) {
    const std::string list = SampleList();
    const std::string plain = Body(SheetsOfList(list).conveyors);
    // Explanations and notes change the CSV only, not what goes into a sheet.
    EXPECT_EQ(Body(SheetsOfList(list, {.explain = true, .allNotes = true}).conveyors), plain);
    // A list run before, its columns replaced: the same sheets again.
    const ListSheets first = SheetsOfList(list);
    // The output's columns replace the list's on a second run, yet the sheets read from it are the
    // same.
    EXPECT_EQ(Body(SheetsOfList(first.output).conveyors), plain);
}

TEST(SheetList, InputsAsTypedWhereTheyDifferFromTheValueRead) {
    const ListSheets sheets = SheetsOfList(
        "位号,设备名称,带宽,带速,电筒直径,长度(m),输送量,提升高度\n"
        "BC-1,<b>转运</b>,800,\"1,6\",500,86.5,200,5000\n");
    ASSERT_EQ(sheets.conveyors.size(), 1U);
    const SheetConveyor& conveyor = sheets.conveyors[0];
    // `typed` keeps the cell's own text, while `texts` holds the value converted to the window's
    // unit (86.5 m → 86500 mm).
    EXPECT_EQ(conveyor.typed[Index(Field::Length)], "86.5");
    EXPECT_EQ(conveyor.texts[Index(Field::Length)], "86500");
    const std::string page = Body(sheets.conveyors);
    // The length in the window's millimetres, as typed in metres beside it.
    EXPECT_NE(page.find("<td class=\"num\">86500</td><td>mm</td><td>“86.5” m</td>"),
              std::string::npos);
    // A speed read only in part: its number and its text.
    EXPECT_NE(page.find("<td class=\"num\">1</td><td>m/s</td><td>“1,6”</td>"), std::string::npos);
    // A width typed whole shows no text beside it.
    EXPECT_NE(page.find("<td class=\"num\">800</td><td>mm</td><td></td>"), std::string::npos);
    // The user's name is text, never markup.
    EXPECT_NE(page.find("&lt;b&gt;转运&lt;/b&gt;"), std::string::npos);
    // Also shows that the sheet's own markup uses no <b> element.
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    // The warning on the speed before the info on the metres.
    const std::size_t warning = page.find("【警告】带速");
    const std::size_t info = page.find("【提示】水平投影长");
    ASSERT_NE(warning, std::string::npos);
    ASSERT_NE(info, std::string::npos);
    // Notes are ordered by weight, warnings first, whatever order their fields come in.
    EXPECT_LT(warning, info);
}

TEST(SheetContent, TheWorkedExampleShowsItsRuleRowsStepsAndResults) {
    const std::string page = SingleSheet(kWorkedExample);
    // "<" in the rule rows appears as &lt;, since the page is HTML. The rounded figures show both
    // the value and the whole number used.
    for (const std::string_view part : {
             "第 19 条（B ≤ 800, v ≤ 1.6）：输送量 Q = 200 t/h ≤ 397 t/h",
             "800 ≤ B &lt; 1000 mm，G = 40 kg/m",
             "50 ≤ L &lt; 63 m，K = 2.2",
             "0.93：本方法假定的电动滚筒内部传动效率",
             "不是电机额定功率",
             "<td class=\"num\">430.4</td>",
             "<td class=\"num\">0.008991826</td>",
             "<td class=\"num\">2.724796</td>",
             "958.3181 → 958",
             "3833.272 → 3833",
             "<td class=\"num\">6.594877 kW</td>",
             "<td class=\"num\">61.1155 r/min</td>",
             "储备系数：未给定",
         }) {
        EXPECT_NE(page.find(part), std::string::npos) << part;
    }
    // Without a margin the sheet stops at P and picks no motor.
    EXPECT_EQ(page.find("最小额定功率"), std::string::npos);  // no motor without a margin
}

TEST(SheetContent, AMarginChoosesTheSmallestSeriesOutputAtLeastPTimesIt) {
    struct Case {
        double margin;
        std::string_view needed;  // P × k, by hand
        std::string_view output;
        std::string_view torque;  // D·Pm/v·500·0.93
        std::string_view force;   // Pm/v·1000·0.93
    };
    const Case cases[] = {
        {1.0, "6.594877", "7.5", "1090", "4359"},
        {1.13, "7.452211", "7.5", "1090", "4359"},
        {1.14, "7.51816", "11", "1598", "6394"},
        {3.0, "19.78463", "22", "3197", "12787"},  // F: 12787.4998 (v is held as 1.60000002)
    };
    for (const Case& c : cases) {
        const std::string page = SingleSheet(kWorkedExample, {.margin = c.margin});
        EXPECT_NE(page.find("P × k = " + std::string(c.needed) + " kW"), std::string::npos)
            << c.margin;
        EXPECT_NE(page.find("最小额定功率：" + std::string(c.output) + " kW"), std::string::npos)
            << c.margin;
        EXPECT_NE(page.find("= " + std::string(c.torque) + " N·m"), std::string::npos) << c.margin;
        EXPECT_NE(page.find("= " + std::string(c.force) + " N。"), std::string::npos) << c.margin;
    }
}

TEST(SheetContent, NoMotorBeyondTheSeriesOrForAFallingLoad) {
    InputTexts far = kWorkedExample;
    // 85000000 mm is 85 km, which needs more than the series' largest motor.
    far.length = "85000000";
    EXPECT_NE(SingleSheet(far, {.margin = 1.2}).find("超出 IEC 60072-1 系列（最大 315 kW）"),
              std::string::npos);
    InputTexts falling = kWorkedExample;
    // A negative lift makes P zero or less; a margin then has nothing to multiply.
    falling.lift = "-50000";
    EXPECT_NE(SingleSheet(falling, {.margin = 1.2}).find("P ≤ 0"), std::string::npos);
}

TEST(SheetContent, ALimitGivesItsRuleAndMessageAndNoFigures) {
    InputTexts tooMuch = kWorkedExample;
    tooMuch.capacity = "400";
    // 400 t/h is over rule 19's 397 t/h. Even with a margin, neither a power figure nor the method
    // section appears.
    const std::string page = SingleSheet(tooMuch, {.margin = 1.2});
    EXPECT_NE(
        page.find("第 19 条规则（B ≤ 800, v ≤ 1.6）不允许此规格，提示“此规格输送量不大于397T”"),
        std::string::npos);
    EXPECT_EQ(page.find("kW"), std::string::npos);
    EXPECT_EQ(page.find("三、计算方法"), std::string::npos);
}

TEST(SheetContent, SignatureBoxesCarryWhatIsGivenAndStayEmptyOtherwise) {
    SheetOptions options;
    options.signatures[0] = {"张工", "2026-12-10"};
    options.signatures[2] = {"李总", ""};
    const std::string page = SingleSheet(kWorkedExample, options);
    EXPECT_NE(page.find("<tr><th></th><th>设计</th><th>校核</th><th>审核</th></tr>"),
              std::string::npos);
    EXPECT_NE(page.find("<tr><th>签名</th><td>张工</td><td></td><td>李总</td></tr>"),
              std::string::npos);
    EXPECT_NE(page.find("<tr><th>日期</th><td>2026-12-10</td><td></td><td></td></tr>"),
              std::string::npos);
}

TEST(SheetContent, LongOrBrokenTextsAreCutAndMended) {
    SheetOptions options;
    options.project = std::string(100, 'P');
    options.date = "2026\x01-12\xFF";
    const std::string page = SingleSheet(kWorkedExample, options);
    // The project is cut to 40 characters and marked with an ellipsis before the closing tag.
    EXPECT_NE(page.find(std::string(40, 'P') + "…<"), std::string::npos);
    // The control byte becomes a space, and the byte that is not UTF-8 becomes U+FFFD.
    EXPECT_NE(page.find("<td>2026 -12\xEF\xBF\xBD</td>"), std::string::npos);
}

TEST(SheetDocument, ASelfContainedPageForA4) {
    // The "&" in the project checks that the title is escaped like the body.
    SheetBook book({.project = "A&B"});
    book.Add(ConveyorOfTexts(kWorkedExample, "1", "x"));
    const std::string document = book.Document();
    EXPECT_TRUE(document.starts_with("<!DOCTYPE html>"));
    EXPECT_NE(document.find("@page{size:A4;"), std::string::npos);
    EXPECT_NE(document.find("<title>计算书 A&amp;B</title>"), std::string::npos);
    EXPECT_NE(document.find(book.Body()), std::string::npos);
    // The page must stand alone when saved or printed: nothing is loaded from elsewhere.
    for (const std::string_view outside : {"src=", "href=", "url(", "<script", "@import"}) {
        EXPECT_EQ(document.find(outside), std::string::npos) << outside;
    }
}

}  // namespace
}  // namespace korvel::plant
