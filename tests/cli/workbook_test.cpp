// Workbooks (.xlsx) in the plant-list core: the sheet's cells as the CSV text the run reads,
// each fault of a file that is no readable workbook, and the workbook writer read back. The
// workbooks are made here, entry by entry, so that each test shows the very XML it is about;
// tests/cli/workbook_cases.py reads those that spreadsheet programs write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calc/calculation.h"
#include "calc/inputs.h"
#include "cli/batch.h"
#include "cli/io.h"
#include "cli/zlib_codec.h"
#include "plant/plant_list.h"
#include "plant/xlsx_read.h"
#include "plant/xlsx_write.h"
#include "plant/zip.h"

namespace korvel {
namespace {

using Part = std::pair<std::string, std::string>;

std::string Zip(const std::vector<Part>& parts, bool compress = false) {
    std::string bytes;
    const auto compressor = compress ? cli::ZlibCompressor() : nullptr;
    plant::zip::Writer zip(
        [&](std::string_view piece) {
            bytes += piece;
            return true;
        },
        compressor.get());
    for (const auto& [name, content] : parts) {
        zip.Begin(name);
        zip.Write(content);
        zip.End();
    }
    EXPECT_TRUE(zip.Finish());
    return bytes;
}

constexpr std::string_view kMain =
    R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

struct SheetPart {
    std::string name;
    std::string data;        // what <sheetData> holds
    std::string state = "";  // "hidden" or "veryHidden"; none when empty
};

// A workbook of these sheets, with a shared-strings table when `strings` is given.
std::string Workbook(const std::vector<SheetPart>& sheets,
                     const std::optional<std::vector<std::string>>& strings = std::nullopt,
                     bool compress = false) {
    std::string workbook = "<workbook " + std::string(kMain) + "><sheets>";
    std::string relationships =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    std::vector<Part> parts;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        const std::string state =
            sheets[i].state.empty() ? "" : " state=\"" + sheets[i].state + "\"";
        workbook += "<sheet name=\"" + sheets[i].name + "\" sheetId=\"" + n + "\"" + state +
                    " r:id=\"rId" + n + "\"/>";
        relationships += "<Relationship Id=\"rId" + n +
                         "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                         "relationships/worksheet\" Target=\"worksheets/sheet" +
                         n + ".xml\"/>";
        parts.emplace_back("xl/worksheets/sheet" + n + ".xml",
                           "<?xml version=\"1.0\"?>\n<worksheet " + std::string(kMain) +
                               "><sheetData>" + sheets[i].data + "</sheetData></worksheet>");
    }
    if (strings) {
        relationships +=
            R"(<Relationship Id="rIdS" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="/xl/sharedStrings.xml"/>)";
        std::string table = "<sst " + std::string(kMain) + ">";
        for (const std::string& item : *strings) {
            table += "<si>" + item + "</si>";
        }
        parts.emplace_back("xl/sharedStrings.xml", table + "</sst>");
    }
    parts.emplace_back("xl/workbook.xml", workbook + "</sheets></workbook>");
    parts.emplace_back("xl/_rels/workbook.xml.rels", relationships + "</Relationships>");
    return Zip(parts, compress);
}

struct Read {
    std::string csv;
    std::optional<plant::Report> fault;
    std::vector<plant::Report> notices;
    std::string sheet;
    std::vector<plant::Worksheet> worksheets;
};

Read ReadBytes(const std::string& file, const std::string& sheet = "") {
    Read read;
    plant::WorkbookReader reader(
        file.size(), sheet,
        [&](std::string_view csv) {
            read.csv += csv;
            return true;
        },
        [&](plant::NoticeKind, const plant::Report& report) { read.notices.push_back(report); });
    const auto inflater = cli::ZlibInflater();
    const bool whole = plant::ReadWorkbook(
        reader,
        [&](std::uint64_t offset, std::size_t size, std::string& bytes, std::string&) {
            bytes = offset < file.size() ? file.substr(offset, size) : std::string();
            return true;
        },
        *inflater);
    EXPECT_EQ(whole, !reader.fault());
    read.fault = reader.fault();
    read.sheet = reader.sheetName();
    read.worksheets = reader.worksheets();
    return read;
}

// The plant-list run on CSV text, its output as CSV.
std::string Compute(std::string_view csv) {
    std::string out;
    plant::Run run({},
                   [&](std::string_view bytes) {
                       out += bytes;
                       return true;
                   },
                   {});
    EXPECT_TRUE(run.Feed(csv));
    EXPECT_TRUE(run.Finish());
    return out;
}

// The run's output written as a workbook.
std::string ComputeToWorkbook(std::string_view csv, bool compress) {
    std::string file;
    const auto compressor = compress ? cli::ZlibCompressor() : nullptr;
    const plant::Run* runSoFar = nullptr;
    plant::WorkbookWriter writer(
        [&](std::string_view bytes) {
            file += bytes;
            return true;
        },
        compressor.get(), "清单",
        [&] {
            return plant::WorkbookWriter::Layout{',', runSoFar->summary().titleRows};
        });
    plant::Run run({}, [&](std::string_view bytes) { return writer.Write(bytes); }, {});
    runSoFar = &run;
    EXPECT_TRUE(run.Feed(csv));
    EXPECT_TRUE(run.Finish());
    EXPECT_TRUE(writer.Finish());
    return file;
}

std::string OneCell(const std::string& cell) {
    return R"(<row r="1">)" + cell + "</row>";
}

TEST(WorkbookCells, EachKindAsASpreadsheetShowsIt) {
    const std::vector<std::string> strings = {
        "<t>长度(m)</t>",
        R"(<r><rPr><b/></rPr><t>Belt </t></r><r><t xml:space="preserve">width</t></r>)",
        // A phonetic guide above the text is no part of it.
        "<t>带宽</t><rPh sb=\"0\" eb=\"2\"><t>daikuan</t></rPh>",
        "<t>a,b</t>",
    };
    struct Case {
        std::string cell;
        std::string field;  // as the CSV line gives it
    };
    const std::vector<Case> cases = {
        {R"(<c r="A1" t="s"><v>0</v></c>)", "长度(m)"},
        {R"(<c r="A1" t="s"><v>1</v></c>)", "Belt width"},
        {R"(<c r="A1" t="s"><v>2</v></c>)", "带宽"},
        {R"(<c r="A1" t="s"><v>3</v></c>)", "\"a,b\""},
        {R"(<c r="A1" t="inlineStr"><is><r><t>C-</t></r><r><t>01</t></r></is></c>)", "C-01"},
        {R"(<c r="A1" t="inlineStr"><is><t>x</t><rPh><t>y</t></rPh></is></c>)", "x"},
        {R"(<c r="A1" t="inlineStr"><is><t>a&amp;b &lt;&#x4E2D;&#25991;&gt;</t></is></c>)",
         "a&b <中文>"},
        {R"(<c r="A1" t="inlineStr"><is><t>line_x000D_
two</t></is></c>)",
         "\"line\r\ntwo\""},
        {R"(<c r="A1" t="inlineStr"><is><t>_x005F_x0041_</t></is></c>)", "_x0041_"},
        {R"(<c r="A1"><v>1.6000000000000001</v></c>)", "1.6"},
        {R"(<c r="A1"><v>1E5</v></c>)", "100000"},
        {R"(<c r="A1"><v>-3000</v></c>)", "-3000"},
        {R"(<c r="A1" t="n"><v>0.30000000000000004</v></c>)", "0.30000000000000004"},
        {R"(<c r="A1" t="b"><v>1</v></c>)", "TRUE"},
        {R"(<c r="A1" t="b"><v>0</v></c>)", "FALSE"},
        {R"(<c r="A1" t="e"><v>#DIV/0!</v></c>)", "#DIV/0!"},
        {R"(<c r="A1"><f>B1*1000</f><v>50000</v></c>)", "50000"},
        {R"(<c r="A1" t="str"><f>B1&amp;"m"</f><v>85m</v></c>)", "85m"},
        {R"(<c r="A1" s="3"/>)", ""},
        {R"(<x:c r="A1" t="inlineStr"><x:is><x:t>prefixed</x:t></x:is></x:c>)", "prefixed"},
    };
    for (const Case& c : cases) {
        for (const bool compress : {false, true}) {
            const Read read = ReadBytes(Workbook({{"S", OneCell(c.cell)}}, strings, compress));
            EXPECT_FALSE(read.fault) << c.cell << ": " << read.fault->message;
            EXPECT_EQ(read.csv, c.field + "\n") << c.cell;
        }
    }
}

// A number cell holds a double; the text it gives must read as the text a user types for it,
// field by field and in the calculation's single precision, at the limit tables' edges.
TEST(WorkbookCells, NumbersGiveTheTypedText) {
    const std::vector<std::string> typed = {"0.8",  "1",   "1.25", "1.6",  "2",     "2.5",
                                            "3.15", "4",   "500",  "400",  "1000",  "0.1",
                                            "630",  "800", "1400", "2000", "50000", "5000",
                                            "200",  "397", "0.05", "4.5",  "-3000", "85000"};
    for (const std::string& text : typed) {
        char digits[32];
        // As a spreadsheet may save it: 17 significant digits, or the shortest form.
        std::snprintf(digits, sizeof digits, "%.17g", std::stod(text));
        for (const std::string& saved : {std::string(digits), text}) {
            const Read read =
                ReadBytes(Workbook({{"S", OneCell("<c r=\"A1\"><v>" + saved + "</v></c>")}}));
            EXPECT_EQ(read.csv, text + "\n") << saved;
        }
    }
    // A whole conveyor: the figures of the typed texts.
    const std::string row = R"(<row r="1"><c t="inlineStr"><is><t>width</t></is></c>)"
                            R"(<c t="inlineStr"><is><t>speed</t></is></c>)"
                            R"(<c t="inlineStr"><is><t>diameter</t></is></c>)"
                            R"(<c t="inlineStr"><is><t>length</t></is></c>)"
                            R"(<c t="inlineStr"><is><t>capacity</t></is></c>)"
                            R"(<c t="inlineStr"><is><t>lift</t></is></c></row>)"
                            R"(<row r="2"><c><v>800</v></c><c><v>1.6000000000000001</v></c>)"
                            R"(<c><v>500</v></c><c><v>50000</v></c><c><v>200</v></c>)"
                            R"(<c><v>5000</v></c></row>)";
    EXPECT_EQ(Compute(ReadBytes(Workbook({{"S", row}})).csv),
              Compute("width,speed,diameter,length,capacity,lift\n800,1.6,500,50000,200,5000\n"));
}

TEST(WorkbookCells, GapsStayWhereTheyStand) {
    // Row 2 is left out, and cells B1, A3 and B3; the first rows set the width: three columns.
    const Read read =
        ReadBytes(Workbook({{"S", R"(<row r="1"><c r="A1"><v>1</v></c><c r="C1"><v>3</v></c></row>)"
                                  R"(<row r="3"><c r="C3"><v>9</v></c></row><row r="4"/>)"
                                  R"(<row><c><v>5</v></c><c r="C5"><v>6</v></c></row>)"}}));
    EXPECT_FALSE(read.fault);
    EXPECT_EQ(read.csv, "1,,3\n,,\n,,9\n,,\n5,,6\n");
}

TEST(WorkbookCells, AFormulaWithoutAValueIsANoteNotAZero) {
    const Read read = ReadBytes(Workbook({{"S", R"(<row r="4"><c r="B4"><f>A4*2</f></c></row>)"}}));
    EXPECT_EQ(read.csv, "\n\n\n\n");
    ASSERT_EQ(read.notices.size(), 1U);
    EXPECT_EQ(read.notices[0].line, 4U);
    EXPECT_NE(read.notices[0].message.find("B4 holds a formula without a saved value"),
              std::string::npos);
}

TEST(WorkbookSheets, TheFirstShownOrTheNamedOne) {
    const std::string file = Workbook(
        {{"计算", OneCell(R"(<c><v>1</v></c>)")}, {"Other", OneCell(R"(<c><v>2</v></c>)")}});
    Read read = ReadBytes(file);
    EXPECT_EQ(read.csv, "1\n");
    EXPECT_EQ(read.sheet, "计算");
    ASSERT_EQ(read.notices.size(), 1U);
    EXPECT_NE(read.notices[0].message.find("2 sheets"), std::string::npos);
    read = ReadBytes(file, "Other");
    EXPECT_EQ(read.csv, "2\n");
    EXPECT_TRUE(read.notices.empty());
    read = ReadBytes(file, "other");
    ASSERT_TRUE(read.fault);
    EXPECT_EQ(read.fault->message,
              "no sheet named \"other\" in the workbook (its sheets: \"计算\", \"Other\")");
    EXPECT_EQ(read.csv, "");
}

// The worksheets a reader offers to choose from: every one in the workbook's order, hidden
// ones marked, each of which it then reads by name; the first shown is read when none is
// named.
TEST(WorkbookSheets, ListedInOrderHiddenOnesMarked) {
    const std::string file = Workbook({{"Old", OneCell(R"(<c><v>1</v></c>)"), "hidden"},
                                       {"清单", OneCell(R"(<c><v>2</v></c>)")},
                                       {"Spare", OneCell(R"(<c><v>3</v></c>)"), "veryHidden"},
                                       {"Last", OneCell(R"(<c><v>4</v></c>)"), "visible"}});
    const std::vector<std::pair<std::string, bool>> expected{
        {"Old", true}, {"清单", false}, {"Spare", true}, {"Last", false}};
    const auto listed = [](const Read& read) {
        std::vector<std::pair<std::string, bool>> sheets;
        for (const plant::Worksheet& sheet : read.worksheets) {
            sheets.emplace_back(sheet.name, sheet.hidden);
        }
        return sheets;
    };
    const Read first = ReadBytes(file);
    EXPECT_EQ(first.sheet, "清单");
    EXPECT_EQ(first.csv, "2\n");
    EXPECT_EQ(listed(first), expected);
    const std::string cells[] = {"1\n", "2\n", "3\n", "4\n"};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Read read = ReadBytes(file, expected[i].first);
        EXPECT_EQ(read.sheet, expected[i].first);
        EXPECT_EQ(read.csv, cells[i]) << expected[i].first;
        EXPECT_EQ(listed(read), expected);
    }
    // A sheet not there: the list is still known, for the choice to be offered again.
    const Read missing = ReadBytes(file, "Gone");
    ASSERT_TRUE(missing.fault);
    EXPECT_EQ(listed(missing), expected);
    // A file that is no workbook lists none.
    EXPECT_TRUE(ReadBytes(Zip({{"xl/workbook.bin", "?"}})).worksheets.empty());
}

std::string Compound(std::u16string_view stream) {
    std::string file(1024, '\0');
    file.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    file[30] = 9;  // 512-byte sectors; the directory in sector 0, after the header
    const std::u16string names[] = {u"Root Entry", std::u16string(stream)};
    for (std::size_t entry = 0; entry < 2; ++entry) {
        for (std::size_t i = 0; i < names[entry].size(); ++i) {
            file[512 + entry * 128 + 2 * i] = static_cast<char>(names[entry][i]);
        }
    }
    return file;
}

TEST(WorkbookFaults, EachSaysItsCause) {
    const std::string good = Workbook({{"S", OneCell(R"(<c><v>1</v></c>)")}});
    std::string badChecksum = good;
    badChecksum[badChecksum.find("<c><v>1") + 5] = '2';
    const std::string deflated = Workbook({{"S", OneCell(R"(<c><v>1</v></c>)")}}, {}, true);
    std::string badDeflate = deflated;
    // The sheet's compressed data, right after its local header's name.
    const std::size_t sheetData = badDeflate.find("xl/worksheets/sheet1.xml") + 24;
    for (std::size_t i = 0; i < 8; ++i) {
        badDeflate[sheetData + i] = '\xFF';
    }
    struct Case {
        std::string name;
        std::string file;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"cut short", good.substr(0, good.size() - 30), "damaged workbook: no zip directory"},
        {"checksum", badChecksum, "fails its checksum"},
        {"deflate", badDeflate, "damaged workbook: compressed data damaged"},
        {"password", Compound(u"EncryptedPackage"), "a workbook protected by a password"},
        {"xls", Compound(u"Workbook"), "an Excel 97-2003 workbook (.xls)"},
        {"other compound", Compound(u"WordDocument"), "an old Office document"},
        {"no workbook", Zip({{"word/document.xml", "<w/>"}}), "no xl/workbook.xml"},
        {"xlsb", Zip({{"xl/workbook.bin", "?"}}), "a binary workbook (.xlsb)"},
        {"no sheet part",
         Zip({{"xl/workbook.xml",
               "<workbook><sheets><sheet name=\"a\" r:id=\"r1\"/></sheets></workbook>"},
              {"xl/_rels/workbook.xml.rels",
               R"(<Relationships><Relationship Id="r1" Type="x/worksheet" Target="worksheets/gone.xml"/></Relationships>)"}}),
         "the part xl/worksheets/gone.xml is missing"},
        {"rows backwards", Workbook({{"S", R"(<row r="5"/><row r="3"/>)"}}),
         "row 3 comes after row 5"},
        {"shared string",
         Workbook({{"S", OneCell(R"(<c t="s"><v>7</v></c>)")}}, std::vector<std::string>{}),
         "names shared string \"7\""},
        {"doctype", Workbook({{"S", "<!DOCTYPE x [<!ENTITY a \"b\">]>"}}),
         "document type declaration"},
    };
    for (const Case& c : cases) {
        const Read read = ReadBytes(c.file);
        ASSERT_TRUE(read.fault) << c.name;
        EXPECT_NE(read.fault->message.find(c.message), std::string::npos)
            << c.name << ": " << read.fault->message;
    }
}

constexpr std::string_view kList =
    "XX 项目带式输送机设备清单\n"
    "编号,带宽,带速,电筒直径,长度(m),输送量,提升高度,备注\n"
    "C-01,800,1.6,500,50,200,5000,007\n"
    "C-02,800,\"1,6\",500,86.5,200,5000,1e5\n"
    "C-03,500,1.6,400,18,140,2000,\n"
    "C-04,650,1.6,,42,120,3500,x\n"
    "C-05,650,1.6,400,42\n";

// Korvel's workbook read back gives the cells of its CSV output, and a workbook run again
// comes out as it did once.
TEST(WorkbookWriter, ReadBackGivesTheCsvOutput) {
    const std::string once = Compute(kList);
    for (const bool compress : {false, true}) {
        const std::string file = ComputeToWorkbook(kList, compress);
        const Read read = ReadBytes(file);
        ASSERT_FALSE(read.fault) << read.fault->message;
        EXPECT_EQ(read.sheet, "清单");
        // The title row is as wide as the sheet, as a spreadsheet's CSV has it.
        std::string padded = once;
        padded.insert(padded.find('\n'), std::string(14, ','));
        EXPECT_EQ(read.csv, padded);
        const std::string again = ComputeToWorkbook(read.csv, compress);
        EXPECT_EQ(ReadBytes(again).csv, padded);
        EXPECT_EQ(again, ComputeToWorkbook(padded, compress));
    }
}

TEST(WorkbookWriter, PlainNumbersOnly) {
    for (const std::string_view number : {"1.6", "-3", "50000", "0.30000000000000004", "0"}) {
        EXPECT_TRUE(plant::IsPlainNumber(number)) << number;
    }
    for (const std::string_view text :
         {"1,6", "007", "1e5", "1.60", "+1", "", " 1", "inf", "nan", "0x10", "1.", ".5"}) {
        EXPECT_FALSE(plant::IsPlainNumber(text)) << text;
    }
}

TEST(WorkbookWriter, TooManyRowsIsAFault) {
    std::string file;
    plant::WorkbookWriter writer(
        [&](std::string_view bytes) {
            file += bytes;
            return true;
        },
        nullptr, "", [] { return plant::WorkbookWriter::Layout{}; });
    std::string block;
    for (int i = 0; i < 1000; ++i) {
        block += "a\n";
    }
    bool going = true;
    for (std::size_t written = 0; going && written <= 1048576; written += 1000) {
        going = writer.Write(block);
    }
    EXPECT_FALSE(going);
    ASSERT_TRUE(writer.fault());
    EXPECT_NE(writer.fault()->find("more than 1048576 rows"), std::string::npos);
}

// A list dropped on korvel-calc.exe is worked out beside it, named after it and after what it
// holds, whatever its extension says.
TEST(DroppedList, NamedAfterTheListAndWhatItHolds) {
    struct Case {
        std::string list;
        bool workbook;
        std::string output;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"C:\\清单\\设备清单.xlsx", true, "C:\\清单\\设备清单-korvel.xlsx"},
             {"C:\\清单\\设备清单.xlsx", false, "C:\\清单\\设备清单-korvel.csv"},
             {"/home/a/list.tar.csv", true, "/home/a/list.tar-korvel.xlsx"},
             // A dot in a folder's name, or one that begins the file's, is no extension.
             {"D:\\plant.lists\\list", true, "D:\\plant.lists\\list-korvel.xlsx"},
             {"D:\\x\\.csv", false, "D:\\x\\.csv-korvel.csv"},
             {"/a.b/list", false, "/a.b/list-korvel.csv"},
             {"C:list.xlsx", true, "C:list-korvel.xlsx"},
             // Korvel's own output dropped again: a new file, never the list itself.
             {"list-korvel.xlsx", true, "list-korvel-korvel.xlsx"},
         }) {
        EXPECT_EQ(cli::DroppedOutput(c.list, c.workbook), c.output) << c.list;
    }
}

// A folder of its own for the files of one test, removed at its end.
class DroppedFiles : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("korvel-dropped-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directory(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string Put(const std::string& name, std::string_view bytes) const {
        const std::filesystem::path path = folder_ / name;
        std::ofstream(path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    static std::string Contents(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    // The list run as a dropped one is: into the file beside it, a workbook when it is named so.
    static cli::Outcome RunDroppedList(const std::string& list, const std::string& output) {
        return cli::RunCsv({cli::io::OpenForReading(list), "list", true}, {{}, output}, {}, {},
                           {.sheet = "", .write = output.ends_with(".xlsx")});
    }

    std::filesystem::path folder_;
};

TEST_F(DroppedFiles, AWorkbookIsToldByItsFirstBytes) {
    struct Case {
        std::string name;
        std::string bytes;
        bool workbook;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"saved-as.csv", Workbook({{"S", OneCell(R"(<c><v>1</v></c>)")}}), true},
             {"an empty zip.csv", std::string("PK\x05\x06", 4) + std::string(18, '\0'), true},
             {"encrypted.xlsx", Compound(u"EncryptedPackage"), true},
             {"renamed.xlsx", "width,speed\n800,1.6\n", false},
             {"short.xlsx", "PK\x03", false},
             {"empty.xlsx", "", false},
         }) {
        EXPECT_EQ(cli::ReadsAsWorkbook(Put(c.name, c.bytes)), c.workbook) << c.name;
    }
    EXPECT_FALSE(cli::ReadsAsWorkbook((folder_ / "not there.xlsx").string()));
}

// A workbook, whatever its name, comes back as a workbook of the run's output; a damaged one
// leaves an earlier output as it was, and a good one then replaces it.
TEST_F(DroppedFiles, AWorkbookGivesAWorkbookBack) {
    std::string input;
    plant::WorkbookWriter writer(
        [&](std::string_view bytes) {
            input += bytes;
            return true;
        },
        nullptr, "输送机",
        [] {
            return plant::WorkbookWriter::Layout{',', 1};
        });
    ASSERT_TRUE(writer.Write(kList));
    ASSERT_TRUE(writer.Finish());
    const std::string list = Put("清单.csv", input);
    const std::string output = cli::DroppedOutput(list, cli::ReadsAsWorkbook(list));
    EXPECT_EQ(output, (folder_ / "清单-korvel.xlsx").string());

    Put("清单-korvel.xlsx", "an earlier output");
    const std::string damaged = Put("damaged.csv", input.substr(0, input.size() - 100));
    ASSERT_TRUE(cli::ReadsAsWorkbook(damaged));
    const cli::Outcome failed = RunDroppedList(damaged, output);
    EXPECT_TRUE(failed.error);
    EXPECT_EQ(Contents(output), "an earlier output");

    const cli::Outcome done = RunDroppedList(list, output);
    ASSERT_FALSE(done.error) << cli::Describe(*done.error);
    EXPECT_TRUE(done.fromWorkbook);
    EXPECT_EQ(done.sheet, "输送机");
    const Read read = ReadBytes(Contents(output));
    ASSERT_FALSE(read.fault) << read.fault->message;
    EXPECT_EQ(read.sheet, "输送机");
    // The cells of the run's output on the sheet read, as the workbook writer gives them.
    EXPECT_EQ(read.csv, ReadBytes(ComputeToWorkbook(ReadBytes(input).csv, true)).csv);
    EXPECT_EQ(Contents(list), input);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"damaged.csv", "清单-korvel.xlsx", "清单.csv"}));
}

}  // namespace
}  // namespace korvel
