// The plant-list core's record reader, its header names and units, the core fed a list in
// every encoding and separator it reads, and korvel-calc's batch run driven through the entry
// point the program uses, on in-memory files (memfd) in place of the user's files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "calc/fields.h"
#include "calc/numbers.h"
#include "cli/batch.h"
#include "plant/columns.h"
#include "plant/gb18030.h"
#include "plant/notes.h"
#include "plant/plant_list.h"
#include "plant/records.h"

namespace korvel {
namespace {

// An in-memory file, closed when the test is done with it.
class MemoryFile {
  public:
    explicit MemoryFile(std::string_view bytes = {}) : fd_(::memfd_create("test", MFD_CLOEXEC)) {
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(batch::WriteAll(fd_, bytes), 0);
        ::lseek(fd_, 0, SEEK_SET);
    }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    int fd() const { return fd_; }

    std::string Contents() const {
        std::string bytes;
        std::vector<char> block(1 << 16);
        for (off_t at = 0;;) {
            const ssize_t got = ::pread(fd_, block.data(), block.size(), at);
            if (got <= 0) {
                return bytes;
            }
            bytes.append(block.data(), static_cast<std::size_t>(got));
            at += got;
        }
    }

  private:
    int fd_;
};

using Records = std::vector<std::vector<std::string>>;

// Every record of a text as the reader hands it out, with each record's line end, or the
// fault that stopped it.
struct ReadBack {
    Records records;
    std::vector<std::string> lineEnds;
    std::optional<plant::Report> fault;
};

// The text handed to the reader in pieces of `piece` bytes, each record taken as soon as it
// is whole, as the core does.
ReadBack ReadAll(std::string_view text, std::size_t piece = 7) {
    plant::Records reader;
    reader.SetSeparator(',');
    reader.CheckUtf8(true, 0);
    ReadBack back;
    auto drain = [&] {
        while (reader.Next()) {
            std::vector<std::string>& record = back.records.emplace_back();
            std::string_view field;
            while (reader.NextField(field)) {
                record.emplace_back(field);
            }
            back.lineEnds.emplace_back(reader.lineEnd());
        }
        return !reader.fault();
    };
    for (std::size_t at = 0; at < text.size(); at += piece) {
        if (!reader.Append(text.substr(at, piece)) || !drain()) {
            back.fault = reader.fault();
            return back;
        }
    }
    reader.End();
    drain();
    back.fault = reader.fault();
    return back;
}

struct ReadCase {
    const char* name;
    std::string text;
    Records records;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

class CsvRead : public testing::TestWithParam<ReadCase> {};

TEST_P(CsvRead, GivesTheFieldsAsWritten) {
    const ReadBack back = ReadAll(GetParam().text);
    ASSERT_FALSE(back.fault.has_value()) << back.fault->message;
    EXPECT_EQ(back.records, GetParam().records);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CsvRead,
    testing::Values(ReadCase{"plain", "a,b,c\n1,2,3\n", {{"a", "b", "c"}, {"1", "2", "3"}}},
                    ReadCase{"crlf", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}},
                    ReadCase{"lone_cr_ends_lines", "a,b\r1,2\r", {{"a", "b"}, {"1", "2"}}},
                    ReadCase{"lone_cr_inside_a_row", "a\rb,c\n", {{"a"}, {"b", "c"}}},
                    ReadCase{"cr_at_the_very_end", "a,b\r", {{"a", "b"}}},
                    ReadCase{"no_final_line_break", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}},
                    ReadCase{"empty_fields", ",,\n", {{"", "", ""}}},
                    ReadCase{"trailing_comma_at_end", "a,", {{"a", ""}}},
                    ReadCase{"blanks_kept", " a , b \n", {{" a ", " b "}}},
                    ReadCase{"quoted_comma", "\"a,b\",c\n", {{"a,b", "c"}}},
                    ReadCase{"doubled_quote", "\"say \"\"hi\"\"\"\n", {{"say \"hi\""}}},
                    ReadCase{"quoted_line_breaks",
                             "\"x\ny\",\"p\r\nq\",\"m\rn\"\r",
                             {{"x\ny", "p\r\nq", "m\rn"}}},
                    ReadCase{"quoted_empty", "\"\",x\n", {{"", "x"}}},
                    ReadCase{"quote_inside_unquoted", "5\" pipe,a\"b\n", {{"5\" pipe", "a\"b"}}},
                    ReadCase{"empty_lines_skipped", "\n\na\n\r\n\r\rb\n\n", {{"a"}, {"b"}}},
                    ReadCase{"blank_line_is_a_record", "a\n \n", {{"a"}, {" "}}}),
    [](const testing::TestParamInfo<ReadCase>& param) { return param.param.name; });

TEST(CsvRead, TellsEachRecordsLineEnd) {
    for (const std::size_t piece : {1u, 2u, 100u}) {
        const ReadBack back = ReadAll("a\nb\r\nc\rd", piece);
        EXPECT_EQ(back.lineEnds, (std::vector<std::string>{"\n", "\r\n", "\r", ""})) << piece;
    }
}

// Records that straddle the reader's blocks: a CR LF split between two reads, a field that
// outgrows the first buffer many times over, doubled quotes across the seams.
TEST(CsvRead, RecordsAcrossBlockBoundaries) {
    for (const std::size_t before : {65534u, 65535u, 65536u, 65537u}) {
        const std::string first(before, 'x');
        const ReadBack back = ReadAll(first + "\r\ny\r\n", 65536);
        ASSERT_FALSE(back.fault.has_value()) << before;
        EXPECT_EQ(back.records, (Records{{first}, {"y"}})) << before;
        EXPECT_EQ(back.lineEnds, (std::vector<std::string>{"\r\n", "\r\n"})) << before;
    }
    std::string quoted;
    std::string content;
    for (int i = 0; i < 200000; ++i) {
        quoted += "ab\"\",";
        content += "ab\",";
    }
    const ReadBack back = ReadAll("\"" + quoted + "\",z\n" + "next\n", 65536);
    ASSERT_FALSE(back.fault.has_value()) << back.fault->message;
    ASSERT_EQ(back.records.size(), 2u);
    EXPECT_TRUE(back.records[0] == (std::vector<std::string>{content, "z"}))
        << "the long quoted field came back changed";
    EXPECT_EQ(back.records[1], std::vector<std::string>{"next"});
}

struct FaultCase {
    const char* name;
    std::string text;
    std::size_t line;
    std::string message;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

class CsvFault : public testing::TestWithParam<FaultCase> {};

TEST_P(CsvFault, NamesTheLineAndTheFault) {
    const ReadBack back = ReadAll(GetParam().text);
    ASSERT_TRUE(back.fault.has_value());
    EXPECT_EQ(back.fault->line, GetParam().line);
    EXPECT_EQ(back.fault->message, GetParam().message);
}

constexpr const char* kAfterQuote =
    "text after the closing quote of a field (a quote inside a quoted field must be doubled)";

INSTANTIATE_TEST_SUITE_P(
    Texts, CsvFault,
    testing::Values(
        FaultCase{"unclosed", "a\nb,\"c\nd\n", 2, "a quoted field is never closed"},
        FaultCase{"unclosed_after_doubled_quotes", "\"a\"\"\n", 1,
                  "a quoted field is never closed"},
        FaultCase{"text_after_quote", "a\n\"x\ny\"z\n", 3, kAfterQuote},
        FaultCase{"lines_counted_by_cr_and_crlf", "a\r\n\"x\r\ry\"z\r", 4, kAfterQuote},
        FaultCase{"quoted_crlf_is_one_line_end", "a\r\n\"x\r\ny\",z\r\n\"open", 4,
                  "a quoted field is never closed"},
        FaultCase{"blank_after_quote", "\"x\" ,y\n", 1, kAfterQuote},
        FaultCase{"not_utf8", "a\nb,c\xB3\n", 2,
                  "bytes that are not UTF-8 (0xB3 at byte 4 of the line); save the list as "
                  "CSV UTF-8"},
        FaultCase{"not_utf8_inside_a_quoted_line_break", "\"a\rbc\xFF\"\n", 2,
                  "bytes that are not UTF-8 (0xFF at byte 3 of the line); save the list as "
                  "CSV UTF-8"},
        FaultCase{"not_utf8_after_a_quoted_crlf", "\"a\r\nbc\xFF\"\n", 2,
                  "bytes that are not UTF-8 (0xFF at byte 3 of the line); save the list as "
                  "CSV UTF-8"},
        FaultCase{"unclosed_quote_before_bad_bytes", "x\n\"a\nb\xFF\n", 2,
                  "a quoted field is never closed"}),
    [](const testing::TestParamInfo<FaultCase>& param) { return param.param.name; });

struct Utf8Case {
    const char* name;
    std::string text;
    std::size_t firstInvalid;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const Utf8Case& c, std::ostream* out) {
    *out << c.name;
}

class Utf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, FindsTheFirstInvalidByte) {
    EXPECT_EQ(plant::FirstInvalidUtf8(GetParam().text), GetParam().firstInvalid);
}

constexpr std::size_t kValid = std::string::npos;

INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8,
    testing::Values(Utf8Case{"ascii", "width,speed,diameter,length", kValid},
                    Utf8Case{"chinese", "参数不全，请重输", kValid},
                    Utf8Case{"four_bytes", "a\xF0\x9F\x98\x80z", kValid},
                    Utf8Case{"gbk", "abcdefghij\xB3\xA4", 10},
                    Utf8Case{"lone_continuation", "\x80", 0},
                    Utf8Case{"overlong_slash", "ab\xC0\xAF", 2},
                    Utf8Case{"overlong_three_bytes", "\xE0\x80\xAF", 0},
                    Utf8Case{"surrogate", "x\xED\xA0\x80", 1},
                    Utf8Case{"above_u10ffff", "\xF4\x90\x80\x80", 0},
                    Utf8Case{"cut_short_at_end", "abc\xE4\xB8", 3},
                    Utf8Case{"cut_short_before_ascii", "\xE4\xB8zzzzzzzzz", 0}),
    [](const testing::TestParamInfo<Utf8Case>& param) { return param.param.name; });

constexpr const char* kHeader = "width,speed,diameter,length,capacity,lift";
constexpr const char* kWorkedRow = "800,1.6,500,50000,200,5000";
constexpr const char* kWorkedOut = ",result,,,6.594877,958,3833,";
constexpr const char* kAppended = ",outcome,rule,message,power_kw,torque_nm,force_n,notes";

// One batch run over a text, as the program does it.
struct Outcome {
    std::optional<batch::BatchError> error;
    std::string output;
    std::vector<std::string> notes;
};

Outcome RunText(std::string_view text, batch::Options options = {}) {
    const MemoryFile input(text);
    const MemoryFile output;
    Outcome run;
    run.error = batch::RunCsv({input.fd(), "plant.csv"}, {{output.fd(), "<stdout>"}, {}}, options,
                              [&](plant::NoticeKind, const batch::BatchError& note) {
                                  run.notes.push_back(batch::Describe(note));
                              })
                    .error;
    run.output = output.Contents();
    return run;
}

// Where two long texts first differ, in a few readable lines; empty when they are equal.
std::string FirstDifference(std::string_view want, std::string_view got) {
    std::size_t at = 0;
    while (at < want.size() && at < got.size() && want[at] == got[at]) {
        ++at;
    }
    if (at == want.size() && at == got.size()) {
        return {};
    }
    const std::size_t line =
        1 + static_cast<std::size_t>(std::count(want.begin(), want.begin() + at, '\n'));
    const std::size_t from = at < 30 ? 0 : at - 30;
    return "first difference at byte " + std::to_string(at) + " (line " + std::to_string(line) +
           ") of " + std::to_string(want.size()) + " expected, " + std::to_string(got.size()) +
           " written\n  expected ..." + testing::PrintToString(std::string(want.substr(from, 60))) +
           "\n  written  ..." + testing::PrintToString(std::string(got.substr(from, 60)));
}

// A row of another width among good ones gets its own outcome; every other row is computed.
TEST(BatchRun, BadRowAmongGoodOnesGetsItsOwnOutcome) {
    std::string input = std::string(kHeader) + "\n";
    std::string expected = std::string(kHeader) + kAppended + "\n";
    for (int i = 0; i < 100000; ++i) {
        input += std::string(kWorkedRow) + "\n";
        expected += std::string(kWorkedRow) + kWorkedOut + "\n";
    }
    input += "800,1.6\n" + std::string(kWorkedRow) + ",7,8\n" + kWorkedRow + "\n";
    expected += "800,1.6,,,,,fault,,\"this row has 2 fields, the header has 6\",,,,\n";
    // The fields beyond the header's follow Korvel's columns: the outcome stays in place.
    expected += std::string(kWorkedRow) +
                ",fault,,\"this row has 8 fields, the header has 6 (the fields beyond the "
                "header's follow the notes column)\",,,,,7,8\n";
    expected += std::string(kWorkedRow) + kWorkedOut + "\n";
    const Outcome run = RunText(input);
    ASSERT_FALSE(run.error.has_value()) << batch::Describe(*run.error);
    EXPECT_EQ(FirstDifference(expected, run.output), "");
    EXPECT_EQ(run.notes, (std::vector<std::string>{
                             "plant.csv:100002: this row has 2 fields, the header has 6",
                             "plant.csv:100003: this row has 8 fields, the header has 6 (the "
                             "fields beyond the header's follow the notes column)"}));
}

TEST(BatchRun, UnreadableInputIsAFault) {
    const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    const MemoryFile output;
    const auto outcome =
        batch::RunCsv({folder, "here"}, {{output.fd(), "<stdout>"}, {}}, {}, nullptr);
    ::close(folder);
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(batch::Describe(*outcome.error), "here: cannot read: Is a directory");
}

// Output far beyond one block of the writer arrives whole and in order.
TEST(BatchRun, LargeOutputPassesEveryBlockOnce) {
    constexpr int kRows = 60000;
    std::string input = std::string(kHeader) + "\n";
    std::string expected = std::string(kHeader) + kAppended + "\n";
    for (int i = 0; i < kRows; ++i) {
        input += std::string(kWorkedRow) + "\n";
        expected += std::string(kWorkedRow) + kWorkedOut + "\n";
    }
    const Outcome run = RunText(input);
    ASSERT_FALSE(run.error.has_value()) << batch::Describe(*run.error);
    EXPECT_EQ(FirstDifference(expected, run.output), "");
}

TEST(BatchRun, FailedWriteIsReported) {
    const MemoryFile input(std::string(kHeader) + "\n" + kWorkedRow + "\n");
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    const auto error =
        batch::RunCsv({input.fd(), "plant.csv"}, {{full, "<stdout>"}, {}}, {}, nullptr).error;
    ::close(full);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(batch::Describe(*error), "<stdout>: cannot write: No space left on device");
}

TEST(BatchRun, InnerQuotesOfAnInputColumnAreUnescapedBeforeTheCalculation) {
    // The speed reads as "1.6\"" and so as 1.6; written back with its quote doubled.
    const Outcome run =
        RunText(std::string(kHeader) + "\n800,\"1.6\"\"\",500,50000,200,\"5000\"\n");
    ASSERT_FALSE(run.error.has_value()) << batch::Describe(*run.error);
    EXPECT_EQ(run.output, std::string(kHeader) + kAppended +
                              "\n800,\"1.6\"\"\",500,50000,200,5000" + kWorkedOut +
                              "\"【警告】带速“1.6\"\"”不全是数字，按 1.6 计 / speed: "
                              "\"\"1.6\"\"\"\" is not wholly a number, read as 1.6\"\n");
}

TEST(BatchRun, MacintoshLineEndsAreKept) {
    const Outcome run = RunText(std::string(kHeader) + "\r" + kWorkedRow + "\r" + kWorkedRow);
    ASSERT_FALSE(run.error.has_value()) << batch::Describe(*run.error);
    const std::string row = std::string(kWorkedRow) + kWorkedOut + "\r";
    EXPECT_EQ(run.output, std::string(kHeader) + kAppended + "\r" + row + row);
}

// A row far longer than the reader's first buffer passes through whole.
TEST(BatchRun, LongRowPassesThrough) {
    const std::string note(3 << 20, 'n');
    const Outcome run = RunText(std::string(kHeader) + ",note\n" + kWorkedRow + "," + note + "\n");
    ASSERT_FALSE(run.error.has_value()) << batch::Describe(*run.error);
    EXPECT_EQ(FirstDifference(std::string(kHeader) + ",note" + kAppended + "\n" + kWorkedRow + "," +
                                  note + kWorkedOut + "\n",
                              run.output),
              "");
}

TEST(BatchRun, SemicolonHeaderNamesTheSeparator) {
    const Outcome run =
        RunText("width;speed;diameter;length;capacity;lift\n800;1,6;500;50000;200;0\n");
    ASSERT_TRUE(run.error.has_value());
    EXPECT_EQ(batch::Describe(*run.error),
              "plant.csv:1: the header is one field holding semicolons: this list separates its "
              "fields with \";\", as spreadsheets do where the decimal mark is a comma; save it "
              "as CSV with \",\" between fields and \".\" as the decimal mark");
    EXPECT_EQ(run.output.size(), 0u);
}

// Numbers as spreadsheets write them in comma-decimal locales: each field read only in
// part gets a note with the number read, and --strict refuses the list.
struct PartlyCase {
    const char* name;
    std::string row;
    std::vector<std::string> notes;
};

void PrintTo(const PartlyCase& c, std::ostream* out) {
    *out << c.name;
}

class PartlyNumbers : public testing::TestWithParam<PartlyCase> {};

TEST_P(PartlyNumbers, NoteEachFieldAndFailWhenStrict) {
    const std::string input = std::string(kHeader) + "\n" + GetParam().row + "\n";
    const Outcome lenient = RunText(input);
    ASSERT_FALSE(lenient.error.has_value()) << batch::Describe(*lenient.error);
    EXPECT_EQ(lenient.notes, GetParam().notes);
    EXPECT_NE(lenient.output.size(), 0u);

    const Outcome strict = RunText(input, {.strict = true});
    if (GetParam().notes.empty()) {
        EXPECT_FALSE(strict.error.has_value());
        EXPECT_EQ(strict.output, lenient.output);
        return;
    }
    // Every field noted is listed, not only the first, and nothing is written.
    ASSERT_TRUE(strict.error.has_value());
    std::vector<std::string> faults;
    for (std::string fault : GetParam().notes) {
        const std::size_t read = fault.rfind(", read as ");
        faults.push_back(fault.substr(0, read) + " (it would be read as " +
                         fault.substr(read + 10) + ")");
    }
    EXPECT_EQ(strict.notes, faults);
    const std::size_t count = faults.size();
    EXPECT_EQ(batch::Describe(*strict.error),
              "plant.csv: " + std::to_string(count) + (count == 1 ? " field is" : " fields are") +
                  " not wholly a number (--strict refuses them); nothing was written");
    EXPECT_EQ(strict.output.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PartlyNumbers,
    testing::Values(
        PartlyCase{"whole_numbers", "800,1.6,500,50000,200,5000", {}},
        PartlyCase{"blanks_signs_exponents", " 800 ,+1.6,\t5e2,50000.,.2e3,-5E+3", {}},
        PartlyCase{"empty_field_is_missing_not_partly", "800,,500,50000,200,5000", {}},
        PartlyCase{"decimal_comma_and_grouping",
                   "800,\"1,6\",500,\"50,000\",200,5000",
                   {"plant.csv:2: speed (field 2): \"1,6\" is not wholly a number, read as 1",
                    "plant.csv:2: length (field 4): \"50,000\" is not wholly a number, read as "
                    "50"}},
        PartlyCase{"units_and_letters",
                   "800mm,1.6,abc,50000,200,1e",
                   {"plant.csv:2: width (field 1): \"800mm\" is not wholly a number, read as 800",
                    "plant.csv:2: diameter (field 3): \"abc\" is not wholly a number, read as 0",
                    "plant.csv:2: lift (field 6): \"1e\" is not wholly a number, read as 1"}},
        PartlyCase{"controls_shown_as_escapes_long_text_cut",
                   "800,1.6,500,50000,\"2\n0\"," + std::string(60, '9') + "x",
                   {"plant.csv:2: capacity (field 5): \"2\\x0A0\" is not wholly a number, read "
                    "as 2",
                    "plant.csv:2: lift (field 6): \"" + std::string(40, '9') +
                        "...\" is not wholly a number, read as 1e+60"}},
        PartlyCase{"invisible_characters_shown_escaped",
                   "\xE2\x80\x8B"
                   "800,1.6\xC2\xA0,500,50000,200,5000",
                   {"plant.csv:2: width (field 1): \"\\u200B800\" is not wholly a number (it "
                    "holds an invisible character), read as 0",
                    "plant.csv:2: speed (field 2): \"1.6\\u00A0\" is not wholly a number (it "
                    "holds an invisible character), read as 1.6"}}),
    [](const testing::TestParamInfo<PartlyCase>& param) { return param.param.name; });

// The spool lives in TMPDIR, leaves no name behind, and a TMPDIR that cannot take it is a
// clear fault.
TEST(BatchRun, TemporaryFileLeavesNothingBehind) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("korvel-spool-" + std::to_string(::getpid()));
    std::filesystem::create_directory(folder);
    const char* saved = std::getenv("TMPDIR");
    const std::string restore = saved != nullptr ? saved : "";
    ::setenv("TMPDIR", folder.c_str(), 1);
    const Outcome run = RunText(std::string(kHeader) + "\n" + kWorkedRow + "\n");
    EXPECT_FALSE(run.error.has_value());
    EXPECT_TRUE(std::filesystem::is_empty(folder));

    ::setenv("TMPDIR", (folder / "missing").c_str(), 1);
    const Outcome failed = RunText(std::string(kHeader) + "\n" + kWorkedRow + "\n");
    ASSERT_TRUE(failed.error.has_value());
    EXPECT_EQ(batch::Describe(*failed.error),
              (folder / "missing").string() +
                  ": cannot create a temporary file: No such file or directory");
    EXPECT_EQ(failed.output.size(), 0u);

    if (saved != nullptr) {
        ::setenv("TMPDIR", restore.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    std::filesystem::remove_all(folder);
}

// Header names as engineers write them: a base name, a unit in brackets (ASCII or
// full-width) or after "/" or "_", blanks and letter case aside.
struct NameCase {
    const char* name;
    Field field;  // Field::Width with kind Other means: no input column
    plant::ColumnName::Kind kind;
    int scale;
};

// A unit the column does not take is named with its invisible characters shown.
TEST(HeaderNames, BadUnitShowsInvisibleCharacters) {
    const plant::ColumnName column = plant::ReadColumnName("长度(k\u200Bm)");
    EXPECT_EQ(column.kind, plant::ColumnName::Kind::BadUnit);
    EXPECT_EQ(column.message,
              "the column \"长度(k\\u200Bm)\" gives length in k\\u200Bm, which it does not "
              "take: its unit is mm or m");
}

TEST(HeaderNames, ReadAsBaseNameAndUnit) {
    using Kind = plant::ColumnName::Kind;
    const NameCase cases[] = {
        {"width", Field::Width, Kind::Input, 0},
        {" Width (mm) ", Field::Width, Kind::Input, 0},
        {"带宽(mm)", Field::Width, Kind::Input, 0},
        {"带宽（mm）", Field::Width, Kind::Input, 0},
        {"带宽（ｍｍ）", Field::Width, Kind::Input, 0},
        {"带宽【m】", Field::Width, Kind::Input, 3},
        {"width_mm", Field::Width, Kind::Input, 0},
        {"WIDTH [M]", Field::Width, Kind::Input, 3},
        {"speed_m_s", Field::Speed, Kind::Input, 0},
        {"带速 (m/s)", Field::Speed, Kind::Input, 0},
        {"滚筒直径", Field::Diameter, Kind::Input, 0},
        {"滚筒/m", Field::Diameter, Kind::Input, 3},
        {"电筒直径(mm)", Field::Diameter, Kind::Input, 0},
        {"length_m", Field::Length, Kind::Input, 3},
        {"长度/m", Field::Length, Kind::Input, 3},
        {"水平长度", Field::Length, Kind::Input, 0},
        {"水平 投影长", Field::Length, Kind::Input, 0},
        {"运量(t/h)", Field::Capacity, Kind::Input, 0},
        {"capacity_t_h", Field::Capacity, Kind::Input, 0},
        {"提升高度（m）", Field::Lift, Kind::Input, 3},
        {"长度(km)", Field::Length, Kind::BadUnit, 0},
        {"width (in)", Field::Width, Kind::BadUnit, 0},
        {"speed (mm)", Field::Speed, Kind::BadUnit, 0},
        {"speed (m)", Field::Speed, Kind::BadUnit, 0},  // metres only where millimetres are
        {"capacity(kg/s)", Field::Capacity, Kind::BadUnit, 0},
        {"带\u3000宽（mm）", Field::Width, Kind::Input, 0},  // an ideographic space inside
        {"length_note", Field::Width, Kind::Other, 0},
        {"length_coefficient", Field::Width, Kind::Other, 0},
        {"lengths", Field::Width, Kind::Other, 0},
        {"滚筒转速", Field::Width, Kind::Other, 0},
        {"name", Field::Width, Kind::Other, 0},
    };
    for (const NameCase& c : cases) {
        const plant::ColumnName read = plant::ReadColumnName(c.name);
        EXPECT_EQ(read.kind, c.kind) << c.name;
        if (c.kind != Kind::Other && read.field != nullptr) {
            EXPECT_EQ(read.field->field, c.field) << c.name;
            EXPECT_EQ(read.scale, c.scale) << c.name;
        }
    }
    EXPECT_EQ(plant::ReadColumnName("长度(km)").message,
              "the column \"长度(km)\" gives length in km, which it does not take: its unit is "
              "mm or m");
}

// A value in metres is the same text with its point moved: the calculation then reads
// exactly the millimetre value, as if typed so into the window.
TEST(Metres, MovedByTheDecimalPointInTheText) {
    const std::pair<const char*, const char*> cases[] = {
        {"1.25", "1250"},
        {"5e1", "5e4"},
        {"0.0005", "0.5"},
        {".5", "500"},
        {"-3", "-3000"},
        {"+2.5", "2500"},
        {" 50 ", "50000"},
        {"1.23456789", "1234.56789"},
        {"2E-3", "2E0"},
        {"1,6", "1000"},
        {"abc", "abc"},
        {"0", "0"},
        {"007.1", "7100"},
        {"1e+2", "1e5"},
        // An exponent of any length moves the point all the same: never left in metres.
        {"1e100000", "1e100003"},
        {"1e-100002", "1e-99999"},
        {"5e-1", "5e2"},
        {"5e-3", "5e0"},
        {"5e-2", "5e1"},
        {"5e-4", "5e-1"},
        {"1e-1000", "1e-997"},
        {"1e997", "1e1000"},
        {"2e99999999999999999999", "2e100000000000000000002"},
        {"2e-99999999999999999999", "2e-99999999999999999996"},
        {"1e0007", "1e10"},
    };
    for (const auto& [metres, millimetres] : cases) {
        EXPECT_EQ(plant::MetresToMillimetres(metres), millimetres) << metres;
    }
    // Where a multiplication would round: 1.005 · 1000 is 1004.9999999999999 in double.
    EXPECT_NE(TextToNumber("1.005") * 1000, 1005.0);
    EXPECT_EQ(TextToNumber(plant::MetresToMillimetres("1.005")), 1005.0);
}

// The core fed a list whole and byte by byte, in each encoding and separator it reads.
std::string Feed(std::string_view bytes, std::size_t piece, plant::Options options = {},
                 bool* ok = nullptr) {
    std::string output;
    plant::Run run(
        options,
        [&](std::string_view out) {
            output.append(out);
            return true;
        },
        nullptr);
    bool going = true;
    for (std::size_t at = 0; going && at < bytes.size(); at += piece) {
        going = run.Feed(bytes.substr(at, piece));
    }
    going = going && run.Finish();
    if (ok != nullptr) {
        *ok = going;
    }
    return going
               ? output
               : "fault: " + (run.fault()
                                  ? std::to_string(run.fault()->line) + ": " + run.fault()->message
                                  : "");
}

std::string Utf16(std::string_view utf8, bool little) {
    std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
    for (std::size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        std::uint32_t code = length == 1 ? lead : lead & (0x7FU >> length);
        for (std::size_t k = 1; k < length; ++k) {
            code = (code << 6U) | (static_cast<unsigned char>(utf8[at + k]) & 0x3FU);
        }
        at += length;
        std::vector<std::uint32_t> units;
        if (code >= 0x10000) {
            units = {0xD800 + ((code - 0x10000) >> 10), 0xDC00 + ((code - 0x10000) & 0x3FF)};
        } else {
            units = {code};
        }
        for (const std::uint32_t unit : units) {
            const char high = static_cast<char>(unit >> 8);
            const char low = static_cast<char>(unit & 0xFF);
            out += little ? std::string{low, high} : std::string{high, low};
        }
    }
    return out;
}

std::string Gb18030(std::string_view utf8) {
    // The test's own converter, the other way round, from the same C library.
    iconv_t descriptor = iconv_open("GB18030", "UTF-8");
    std::string in(utf8);
    std::string out(in.size() * 2 + 16, '\0');
    char* from = in.data();
    std::size_t fromLeft = in.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    iconv(descriptor, &from, &fromLeft, &to, &toLeft);
    iconv_close(descriptor);
    out.resize(out.size() - toLeft);
    return out;
}

TEST(PlantCore, EveryEncodingAndSeparatorGivesTheSameList) {
    const std::string list =
        "名称,带宽(mm),带速,滚筒直径,长度(m),运量,提升高度\r\n"
        "一号 \xF0\x9F\x98\x80,800,1.6,500,50,200,5000\r\n"
        "\"二号, 下行\",1000,2.5,630,120,600,-3000\r\n"
        "三号 \xF4\x8F\xBF\xBD,800,1.6,500,50,200,5000\r\n";  // U+10FFFD, the last code point
    const std::string expected =
        "名称,带宽(mm),带速,滚筒直径,长度(m),运量,提升高度,outcome,rule,message,power_kw,"
        "torque_nm,force_n,notes\r\n"
        "一号 \xF0\x9F\x98\x80,800,1.6,500,50,200,5000,result,,,6.594877,958,3833,"
        "【提示】水平投影长 50 m 按 50000 mm 计 / length: 50 m read as 50000 mm\r\n"
        "\"二号, 下行\",1000,2.5,630,120,600,-3000,result,,,14.58834,1709,5427,"
        "【提示】水平投影长 120 m 按 120000 mm 计 / length: 120 m read as 120000 mm\r\n"
        "三号 \xF4\x8F\xBF\xBD,800,1.6,500,50,200,5000,result,,,6.594877,958,3833,"
        "【提示】水平投影长 50 m 按 50000 mm 计 / length: 50 m read as 50000 mm\r\n";
    std::string tabs = list;
    std::string tabsExpected = expected;
    for (std::string* text : {&tabs, &tabsExpected}) {
        std::replace(text->begin(), text->end(), ',', '\t');
        // The quoted name holds a comma, which a tab-separated list need not quote.
        const std::size_t quoted = text->find("\"二号\t 下行\"");
        text->replace(quoted, std::string("\"二号\t 下行\"").size(), "二号, 下行");
    }
    const std::string mark = "\xEF\xBB\xBF";
    const struct {
        const char* name;
        std::string input;
        std::string output;
    } cases[] = {
        {"utf-8", list, expected},
        {"utf-8 with a mark", mark + list, mark + expected},
        {"utf-16 le", Utf16(list, true), mark + expected},
        {"utf-16 be", Utf16(list, false), mark + expected},
        {"gb18030", Gb18030(list), mark + expected},
        {"utf-8, tabs", tabs, tabsExpected},
        {"utf-16 le, tabs", Utf16(tabs, true), mark + tabsExpected},
        {"gb18030, tabs", Gb18030(tabs), mark + tabsExpected},
    };
    for (const auto& c : cases) {
        for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, c.input.size()}) {
            // With every note: the metres notes are info, left out by default.
            EXPECT_EQ(Feed(c.input, piece, {.allNotes = true}), c.output)
                << c.name << ", pieces of " << piece;
        }
    }
}

// The encoding is told from the first 64 KiB; a GBK character whose two bytes would begin a
// UTF-8 one, cut off at the end of that block, is told with the bytes that follow it.
TEST(PlantCore, EncodingToldAcrossTheFirstBlock) {
    const std::string row = "800,1.6,500,50000,200,5000,";
    std::string list = "width,speed,diameter,length,capacity,lift,note\n";
    while (list.size() + 2 * row.size() + 3 <= 65534) {
        list += row + "a\n";
    }
    list += row + std::string(65534 - list.size() - row.size(), 'b');
    ASSERT_EQ(list.size(), 65534u);
    list +=
        "\xE4\xB8"
        "c\n";  // 涓 in GBK, then an ASCII letter
    for (const std::size_t piece : {std::size_t{65536}, std::size_t{4096}}) {
        bool ok = false;
        const std::string out = Feed(list, piece, {}, &ok);
        ASSERT_TRUE(ok) << out;
        EXPECT_TRUE(out.starts_with("\xEF\xBB\xBF")) << "pieces of " << piece;
        EXPECT_NE(out.find("涓c,result"), std::string::npos) << "pieces of " << piece;
    }
    // A GBK character whose first byte is the last of the 64 KiB: that byte decides.
    std::string across = list.substr(0, 65534) + "b\xB3\xA4\n";
    ASSERT_EQ(across.substr(65535, 2), "\xB3\xA4");
    for (const std::size_t piece : {std::size_t{65536}, std::size_t{1000}, across.size()}) {
        bool ok = false;
        const std::string out = Feed(across, piece, {}, &ok);
        ASSERT_TRUE(ok) << out;
        EXPECT_NE(out.find("b长,result"), std::string::npos) << "pieces of " << piece;
    }
}

// A UTF-8 list of Chinese names, `size` bytes long, each row computable.
std::string ChineseList(std::size_t size) {
    std::string list = "width,speed,diameter,length,capacity,lift,note\n";
    const std::string row = "800,1.6,500,50000,200,5000,原煤受料\n";
    while (list.size() + row.size() <= size) {
        list += row;
    }
    return list;
}

// The encoding is told on the list's bytes, never on how the reads fell: the same list gives
// the same outcome in pieces of any size.
TEST(PlantCore, EncodingToldOnTheFirst64KiBWhateverTheReads) {
    constexpr std::size_t kWindow = std::size_t{64} << 10;
    std::string strayLate = ChineseList(70000);  // a Latin-1 é after the first 64 KiB
    const auto strayLateLine = 1 + std::count(strayLate.begin(), strayLate.end(), '\n');
    strayLate += "800,1.6,500,50000,200,5000,caf\xE9\n";
    std::string strayEarly = ChineseList(4000);  // the same within them
    const auto strayEarlyLine = 1 + std::count(strayEarly.begin(), strayEarly.end(), '\n');
    strayEarly += "800,1.6,500,50000,200,5000,caf\xE9\n" + ChineseList(3000).substr(48);
    const std::string cutShort = ChineseList(3000) + "800,1.6,500,50000,200,5000,\xE5\x8E";
    // An emoji whose four bytes straddle the end of the first 64 KiB, the only character
    // beyond ASCII there: cut, it would be a stray byte and no UTF-8 character.
    std::string straddling = "width,speed,diameter,length,capacity,lift,note\n";
    straddling += "800,1.6,500,50000,200,5000,";
    straddling += std::string(kWindow - 2 - straddling.size(), 'x');
    straddling += "\xF0\x9F\x98\x80\n";
    ASSERT_EQ(straddling.substr(kWindow - 2, 4), "\xF0\x9F\x98\x80");
    straddling += ChineseList(1000).substr(48);
    const struct {
        const char* name;
        std::string input;
        std::string expected;  // "fault: line: ..." or a text the output holds
    } cases[] = {
        {"a stray byte after the first 64 KiB", strayLate,
         "fault: " + std::to_string(strayLateLine) +
             ": bytes that are not UTF-8 (0xE9 at byte 31 of the line); save the list as CSV "
             "UTF-8"},
        {"a stray byte among UTF-8 characters", strayEarly,
         "fault: " + std::to_string(strayEarlyLine) +
             ": bytes that are not UTF-8 (0xE9 at byte 31 of the line); save the list as CSV "
             "UTF-8"},
        {"the last character cut short", cutShort,
         "fault: " + std::to_string(1 + std::count(cutShort.begin(), cutShort.end(), '\n')) +
             ": bytes that are not UTF-8 (0xE5 at byte 28 of the line); save the list as CSV "
             "UTF-8"},
        {"a four-byte character across the end of the first 64 KiB", straddling,
         "x\xF0\x9F\x98\x80,result,,,6.594877,958,3833,\n"},
    };
    for (const auto& c : cases) {
        for (const std::size_t piece : {std::size_t{1}, std::size_t{4096}, std::size_t{65000},
                                        kWindow, kWindow + 1, c.input.size()}) {
            const std::string out = Feed(c.input, piece);
            if (c.expected.starts_with("fault: ")) {
                EXPECT_EQ(out, c.expected) << c.name << ", pieces of " << piece;
            } else {
                EXPECT_FALSE(out.starts_with("\xEF\xBB\xBF")) << c.name << ", pieces of " << piece;
                EXPECT_NE(out.find(c.expected), std::string::npos)
                    << c.name << ", pieces of " << piece;
                EXPECT_NE(out.find("原煤受料,result"), std::string::npos) << c.name;
            }
        }
    }
}

// GB18030 as the browser reads it (GB18030-2022), where platforms' converters differ: the
// codes that the page's test compares in full, here each alone.
// Past the first 64 KiB the list reaches the decoder in the pieces it was read in: a CR LF
// split between two of them is one line end.
TEST(PlantCore, GbLinesCountedAcrossReadsAfterTheFirst64KiB) {
    std::string list = "width,speed,diameter,length,capacity,lift,note\r\n";
    std::size_t lines = 1;
    while (list.size() < 70000) {
        list += "800,1.6,500,50000,200,5000,\xCA\xDC\xC1\xCF\r\n";  // 受料
        ++lines;
    }
    list += "800,1.6,500,50000,200,5000,\xFF\r\n";
    const std::string fault = "fault: " + std::to_string(lines + 1) +
                              ": bytes that are neither UTF-8 nor GB18030 (0xFF at byte 28 of "
                              "the line); save the list as CSV UTF-8";
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{31}}) {
        EXPECT_EQ(Feed(list, piece), fault) << "pieces of " << piece;
    }
}

// What is no UTF-8 character counts against UTF-8 when the encoding is told: four bytes
// above U+10FFFF are four stray bytes (and GB18030: 0xF490 is 魫, 0x80 the euro sign).
TEST(PlantCore, BytesAboveU10FFFFAreNoUtf8Character) {
    bool ok = false;
    const std::string out = Feed(
        "width,speed,diameter,length,capacity,lift,note\n800,1.6,500,50000,200,5000,"
        "\xF4\x90\x80\x80\n",
        9, {}, &ok);
    ASSERT_TRUE(ok) << out;
    EXPECT_NE(out.find("800,1.6,500,50000,200,5000,魫€€,result"), std::string::npos) << out;
}

// A semicolon in a name of a header of many fields is the user's own, no sign of a list
// separated by semicolons.
TEST(PlantCore, SemicolonInANameOfAFullHeader) {
    bool ok = false;
    const std::string out = Feed(
        "width,speed,diameter,length,capacity,lift,note;remark\n"
        "800,1.6,500,50000,200,5000,a;b\n",
        100, {}, &ok);
    ASSERT_TRUE(ok) << out;
    EXPECT_NE(out.find("a;b,result"), std::string::npos) << out;
}

// A byte-order mark is followed by text, whatever its first character: U+FEF7 begins with
// the mark's first two bytes.
TEST(PlantCore, TextAfterTheMarkMayBeginAsAMarkDoes) {
    const std::string out = Feed(
        "\xEF\xBB\xBF\xEF\xBB\xB7,width,speed,diameter,length,capacity,lift\n"
        "x,800,1.6,500,50000,200,5000\n",
        5);
    EXPECT_NE(out.find("\xEF\xBB\xB7,width"), std::string::npos) << out;
    EXPECT_NE(out.find("x,800,1.6,500,50000,200,5000,result"), std::string::npos) << out;
}

// UTF-8 only when its characters outnumber the stray bytes: a tie is GB18030, whose bytes
// these also are (C3 A9 is 茅, 0x80 the euro sign).
TEST(PlantCore, AsManyUtf8CharactersAsStrayBytesIsGb18030) {
    const std::string out = Feed(
        "width,speed,diameter,length,capacity,lift,note\n800,1.6,500,50000,200,5000,"
        "\xC3\xA9\x80\n",
        7);
    EXPECT_EQ(out,
              "\xEF\xBB\xBFwidth,speed,diameter,length,capacity,lift,note,outcome,rule,message,"
              "power_kw,torque_nm,force_n,notes\n"
              "800,1.6,500,50000,200,5000,茅€,result,,,6.594877,958,3833,\n");
}

TEST(Gb18030, ReadsTheCodesWherePlatformsDiffer) {
    const struct {
        const char* bytes;
        std::uint32_t code;  // 0: no character
        std::size_t length;
    } cases[] = {
        {"\x80", 0x20AC, 1},               // the euro sign of code page 936
        {"\xA3\xA0", 0x3000, 2},           // the ideographic space, not a private-use code
        {"\xA6\xD9", 0xFE10, 2},           // vertical forms, assigned since 2005
        {"\xFE\x59", 0x9FB4, 2},           // and the CJK characters of 2022
        {"\xFE\x51", 0xE816, 2},           // still private use in the browser
        {"\x82\x35\x90\x37", 0x9FB4, 4},   // the four-byte code of the same character
        {"\x81\x30\x81\x30", 0x0080, 4},   // the first four-byte code
        {"\x84\x31\xA4\x37", 0xFFFD, 4},   // U+FFFD, a character of its own
        {"\x84\x31\xA4\x39", 0xFFFF, 4},   // the last of the BMP
        {"\x90\x30\x81\x30", 0x10000, 4},  // the first beyond it
        {"\xE3\x32\x9A\x35", 0x10FFFF, 4},
        {"\x84\x31\xA5\x30", 0, 0},  // between the two four-byte areas
        {"\xE3\x32\x9A\x36", 0, 0},  // beyond U+10FFFF
        {"\xFF", 0, 0},
        {"\x81\x7F", 0, 0},
        {"\x81\x30\x7F\x30", 0, 0},
    };
    for (const auto& c : cases) {
        const plant::Gb18030Character read = plant::ReadGb18030(c.bytes);
        EXPECT_EQ(read.code, c.code) << plant::Shown(c.bytes);
        EXPECT_EQ(read.length, c.length) << plant::Shown(c.bytes);
    }
    // A code cut off at the end waits for its other bytes, unless the list has ended.
    std::string utf8;
    EXPECT_EQ(plant::DecodeGb18030("ab\x90\x30\x81", false, utf8).consumed, 2u);
    EXPECT_FALSE(plant::DecodeGb18030("ab\x90\x30\x81", false, utf8).invalid);
    EXPECT_TRUE(plant::DecodeGb18030("ab\x90\x30\x81", true, utf8).invalid);
}

TEST(PlantCore, UndecodableBytesNameTheirLineAndByte) {
    const struct {
        const char* name;
        std::string input;
        std::string fault;
    } cases[] = {
        {"neither utf-8 nor gb18030", "width,speed\n\xB3\xA4,\xFF\n",
         "fault: 2: bytes that are neither UTF-8 nor GB18030 (0xFF at byte 4 of the line); save "
         "the list as CSV UTF-8"},
        {"a lone surrogate in utf-16", Utf16("width\nab", true) + std::string("\x00\xDC", 2),
         "fault: 2: bytes that are not UTF-16 (a lone surrogate at byte 5 of the line); save the "
         "list as CSV UTF-8"},
        {"utf-16 units whose bytes look like line ends",
         Utf16("width\n\xE0\xA8\x80\xE0\xB4\x80\r\nab", true) + std::string("\x00\xDC", 2),
         "fault: 3: bytes that are not UTF-16 (a lone surrogate at byte 5 of the line); save the "
         "list as CSV UTF-8"},
        {"utf-16 cut off", Utf16("width\n", true) + "x",
         "fault: 2: the file ends within a UTF-16 character (at byte 1 of the line)"},
        // Line ends of GB18030 lines, CR LF split between two reads, and one inside quotes.
        {"gb18030 after CR LF", "width,speed\r\n\xB3\xA4,1\r\n\xB3\xA4,\xFF\r\n",
         "fault: 3: bytes that are neither UTF-8 nor GB18030 (0xFF at byte 4 of the line); save "
         "the list as CSV UTF-8"},
        {"gb18030 after a quoted CR LF", "width,speed\r\n\"a\r\nb\",\xB3\xA4\r\n\xB3\xA4,\xFF\r\n",
         "fault: 4: bytes that are neither UTF-8 nor GB18030 (0xFF at byte 4 of the line); save "
         "the list as CSV UTF-8"},
        {"utf-16 after CR LF", Utf16("width\r\nab\r\n", true) + std::string("\x00\xDC", 2),
         "fault: 3: bytes that are not UTF-16 (a lone surrogate at byte 1 of the line); save the "
         "list as CSV UTF-8"},
        // The first line's bytes are counted from the start of the file, its mark too.
        {"utf-16, an empty line after CR LF",
         Utf16("width\r\n\nab", true) + std::string("\x00\xDC", 2),
         "fault: 3: bytes that are not UTF-16 (a lone surrogate at byte 5 of the line); save the "
         "list as CSV UTF-8"},
        {"utf-16 on its first line", Utf16("ab", true) + std::string("\x00\xDC", 2),
         "fault: 1: bytes that are not UTF-16 (a lone surrogate at byte 7 of the line); save the "
         "list as CSV UTF-8"},
        {"utf-8 after a mark", "\xEF\xBB\xBFwidth,sp\xFF\n",
         "fault: 1: bytes that are not UTF-8 (0xFF at byte 12 of the line); save the list as CSV "
         "UTF-8"},
    };
    for (const auto& c : cases) {
        for (const std::size_t piece :
             {std::size_t{1}, std::size_t{2}, std::size_t{13}, c.input.size()}) {
            EXPECT_EQ(Feed(c.input, piece), c.fault) << c.name << ", pieces of " << piece;
        }
    }
    // A list read as GB18030 says so once, with the first byte that is not UTF-8.
    std::vector<std::pair<plant::NoticeKind, plant::Report>> notices;
    plant::Run run(
        {}, [](std::string_view) { return true; },
        [&](plant::NoticeKind kind, const plant::Report& report) {
            notices.emplace_back(kind, report);
        });
    run.Feed("width\n\xB3\xA4\n");
    EXPECT_FALSE(run.Finish());
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.front().first, plant::NoticeKind::Encoding);
    EXPECT_EQ(notices.front().second.message,
              "read as GB18030: the first 64 KiB are not UTF-8 (0xB3 at byte 1 of the line)");
    EXPECT_EQ(notices.front().second.line, 2u);
    EXPECT_EQ(std::count_if(notices.begin(), notices.end(),
                            [](const auto& n) { return n.first == plant::NoticeKind::Encoding; }),
              1);
    // Its place in a list of lone CR line ends.
    notices.clear();
    plant::Run crRun(
        {}, [](std::string_view) { return true; },
        [&](plant::NoticeKind kind, const plant::Report& report) {
            notices.emplace_back(kind, report);
        });
    crRun.Feed("width\rab\xB3\xA4\r");
    EXPECT_FALSE(crRun.Finish());
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.front().second.message,
              "read as GB18030: the first 64 KiB are not UTF-8 (0xB3 at byte 3 of the line)");
    EXPECT_EQ(notices.front().second.line, 2u);
}

// Each kind of note travels in the row's notes column; none changes an outcome.
TEST(PlantCore, NotesTravelWithTheRows) {
    const std::string header = "width,speed,diameter,length,capacity,lift\n";
    const struct {
        const char* row;
        const char* outcome;  // the fields from outcome to force_n, and the working's four
        const char* notes;
    } cases[] = {
        {"800,\"1,6\",500,50000,200,5000", "result,,,5.817984,1353,5411,40,2.2,38.19719,7.5",
         "\"【警告】带速“1,6”不全是数字，按 1 计 / speed: \"\"1,6\"\" is not wholly a number, read "
         "as "
         "1\""},
        {"800,1.6,500,500,200,5000", "result,,,2.883117,419,1676,40,9,61.1155,3",
         "\"【警告】水平投影长 0.5 m，不足 1 m：按米填写了？ / length 0.5 m, under 1 m: typed in "
         "metres?; 提升高度 5 m 大于水平投影长 0.5 m：倾角超过 45°，没有这样的槽形带式输送机 / "
         "lift 5 m above length 0.5 m: a rise steeper than 45°, beyond any troughed belt "
         "conveyor\""},
        {"800,1.6,50,50000,200,5000", "result,,,6.594877,96,3833,40,2.2,611.155,7.5",
         "\"【警告】电筒直径 50 mm，不足 100 mm：按米填写了？ / diameter 50 mm, under 100 mm: "
         "typed "
         "in metres?\""},
        // Info: shown here, where the working's columns are.
        {"800,1.6,500,50000,200,-50000", "result,,,-23.37787,-3397,-13588,40,2.2,61.1155,",
         "\"【提示】电机功率栏空：P ≤ 0，带向下运行，电滚制动 / motor_rating_kw empty: P ≤ 0, the "
         "belt runs downhill and the drive brakes\""},
        {"800,1.6,500,1000000,200,700000", "result,,,419.4686,60954,243816,40,1.08,61.1155,",
         "\"【警告】提升高度 700 m，超过 300 m，一台电滚提升不了：单位有误？ / lift 700 m, beyond "
         "300 m, more than one motorised pulley lifts: a unit slip?; 功率 419.4686 kW，超过 IEC "
         "60072-1 系列最大的 315 kW，无电机可配：单位有误，或需多台驱动？ / power 419.4686 kW "
         "beyond 315 kW: no output of the IEC 60072-1 series covers it (a unit slip, or more "
         "than one drive?)\""},
        {"800,1.6,500,50000,200,5000", "result,,,6.594877,958,3833,40,2.2,61.1155,7.5", ""},
        // Each plausibility note at its bound, and just past it.
        {"800,1.6,500,1000,200,500", "result,,,0.5891226,86,342,40,9,61.1155,0.75", ""},
        {"800,1.6,500,999,200,500", "result,,,0.588806,86,342,40,9,61.1155,0.75",
         "\"【警告】水平投影长 0.999 m，不足 1 m：按米填写了？ / length 0.999 m, under 1 m: typed "
         "in "
         "metres?\""},
        {"800,1.6,100,50000,200,5000", "result,,,6.594877,192,3833,40,2.2,305.5775,7.5", ""},
        {"800,1.6,99,50000,200,5000", "result,,,6.594877,190,3833,40,2.2,308.6641,7.5",
         "\"【警告】电筒直径 99 mm，不足 100 mm：按米填写了？ / diameter 99 mm, under 100 mm: "
         "typed "
         "in metres?\""},
        {"800,1.6,500,5000,200,5000", "result,,,3.88582,565,2259,40,6.6,61.1155,4", ""},
        {"800,1.6,500,5000,200,5001", "result,,,3.886365,565,2259,40,6.6,61.1155,4",
         "\"【警告】提升高度 5.001 m 大于水平投影长 5 m：倾角超过 45°，没有这样的槽形带式输送机 / "
         "lift 5.001 m above length 5 m: a rise steeper than 45°, beyond any troughed belt "
         "conveyor\""},
        // The longest conveyor one motorised pulley drives, 1000 m, and a millimetre more.
        {"800,1.6,500,1000000,200,0", "result,,,37.99717,5521,22086,40,1.08,61.1155,45", ""},
        {"800,1.6,500,1000001,200,0", "result,,,37.9972,5521,22086,40,1.08,61.1155,45",
         "\"【警告】水平投影长 1000.001 m，超过 1000 m，一台电滚驱动不了：单位有误？ / length "
         "1000.001 m, beyond 1000 m, more than one motorised pulley drives: a unit slip?\""},
        // The highest lift, 300 m, either way.
        {"800,1.6,500,1000000,200,300000", "result,,,201.4849,29278,117113,40,1.08,61.1155,250",
         ""},
        {"800,1.6,500,1000000,200,300001", "result,,,201.4855,29278,117113,40,1.08,61.1155,250",
         "\"【警告】提升高度 300.001 m，超过 300 m，一台电滚提升不了：单位有误？ / lift 300.001 m, "
         "beyond 300 m, more than one motorised pulley lifts: a unit slip?\""},
        {"800,1.6,500,1000000,200,-300000", "result,,,-125.4906,-18235,-72941,40,1.08,61.1155,",
         "\"【提示】电机功率栏空：P ≤ 0，带向下运行，电滚制动 / motor_rating_kw empty: P ≤ 0, the "
         "belt runs downhill and the drive brakes\""},
        {"800,1.6,500,1000000,200,-300001", "result,,,-125.4911,-18235,-72942,40,1.08,61.1155,",
         "\"【警告】提升高度 -300.001 m，落差超过 300 m，一台电滚承受不了：单位有误？ / lift "
         "-300.001 m, a fall beyond 300 m, more than one motorised pulley holds: a unit slip?; "
         "【提示】电机功率栏空：P ≤ 0，带向下运行，电滚制动 / motor_rating_kw empty: P ≤ 0, the "
         "belt runs downhill and the drive brakes\""},
        // The largest motor of the series, 315 kW: a power just under it and just over it.
        {"1400,2.5,800,100000,1057,100000", "result,,,314.8196,46845,117113,85,1.8,59.6831,315",
         ""},
        {"1400,2.5,800,100000,1058,100000", "result,,,315.1068,46888,117220,85,1.8,59.6831,",
         "\"【警告】功率 315.1068 kW，超过 IEC 60072-1 系列最大的 315 kW，无电机可配：单位有误，"
         "或需多台驱动？ / power 315.1068 kW beyond 315 kW: no output of the IEC 60072-1 series "
         "covers it (a unit slip, or more than one drive?)\""},
        // 400 m to 500 m takes a coefficient above the band below: said, the figure kept.
        {"800,1.6,500,399999,200,0", "result,,,18.71708,2720,10879,40,1.33,61.1155,22", ""},
        {"800,1.6,500,400000,200,0", "result,,,18.99858,2761,11043,40,1.35,61.1155,22",
         "\"【警告】长度系数 1.35（400–500 m）高于 300–400 m 的 1.33，500 m 起为 "
         "1.2：功率可高于更长"
         "的输送机 / length coefficient 1.35 for 400–500 m rises above the 1.33 of 300–400 m, and "
         "from 500 m it is 1.2: more power than a longer conveyor\""},
        {"800,1.6,500,499000,200,0", "result,,,23.70073,3444,13776,40,1.35,61.1155,30",
         "\"【警告】长度系数 1.35（400–500 m）高于 300–400 m 的 1.33，500 m 起为 "
         "1.2：功率可高于更长"
         "的输送机 / length coefficient 1.35 for 400–500 m rises above the 1.33 of 300–400 m, and "
         "from 500 m it is 1.2: more power than a longer conveyor\""},
        {"800,1.6,500,500000,200,0", "result,,,21.10954,3067,12270,40,1.2,61.1155,22", ""},
        // A soft hyphen shows as nothing in a cell: it is named.
        {"800,1.6,500,50000,200,5000\xC2\xAD", "result,,,6.594877,958,3833,40,2.2,61.1155,7.5",
         "\"【警告】提升高度“5000\\u00AD”含不可见字符，不全是数字，按 5000 计 / lift: "
         "\"\"5000\\u00AD\"\" is not wholly a number (it holds an invisible character), read as "
         "5000\""},
    };
    for (const auto& c : cases) {
        const std::string out =
            Feed(header + c.row + "\n", 1000, {.strict = false, .explain = true});
        const std::string row = out.substr(out.find('\n') + 1);
        EXPECT_EQ(row, std::string(c.row) + "," + c.outcome + "," + c.notes + "\n") << c.row;
    }
    // An empty cell in metres is missing, with no note of a conversion.
    const std::string empty =
        Feed("width,speed,diameter,length_m,capacity,lift\n800,1.6,500,,200,5000\n", 1000);
    EXPECT_NE(empty.find("800,1.6,500,,200,5000,missing,,参数不全，请重输,,,,\n"),
              std::string::npos)
        << empty;
    // A metres note shows the field's invisible characters escaped, as every note does.
    const std::string out = Feed(
        "width,speed,diameter,length_m,capacity,lift\n800,1.6,500,\xE2\x80\x8B"
        "50,200,5000\n",
        1000);
    EXPECT_EQ(out.find("length: 0 m read as"), std::string::npos) << "info only when asked";
    const std::string all = Feed(
        "width,speed,diameter,length_m,capacity,lift\n800,1.6,500,\xE2\x80\x8B"
        "50,200,5000\n",
        1000, {.allNotes = true});
    EXPECT_NE(all.find("length: 0 m read as \\u200B50 mm"), std::string::npos) << all;
    EXPECT_EQ(all.find("\xE2\x80\x8B"
                       "50 mm"),
              std::string::npos)
        << all;
}

}  // namespace
}  // namespace korvel
