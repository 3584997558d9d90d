// The CSV reader and writer of korvel-calc, and the batch run driven through the entry point
// the program uses, on in-memory files (memfd) in place of the user's files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/csv.h"

namespace korvel {
namespace {

// An in-memory file, closed when the test is done with it.
class MemoryFile {
  public:
    explicit MemoryFile(std::string_view bytes = {}) : fd_(::memfd_create("test", MFD_CLOEXEC)) {
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(csv::WriteAll(fd_, bytes), 0);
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
    std::optional<csv::Fault> fault;
};

ReadBack ReadAll(std::string_view text) {
    const MemoryFile file(text);
    csv::Reader reader(file.fd());
    ReadBack back;
    while (reader.NextRecord()) {
        std::vector<std::string>& record = back.records.emplace_back();
        std::string_view field;
        while (reader.NextField(field)) {
            record.emplace_back(field);
        }
        back.lineEnds.emplace_back(reader.lineEnd());
    }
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
                    ReadCase{"blank_line_is_a_record", "a\n \n", {{"a"}, {" "}}},
                    ReadCase{"byte_order_mark_taken_off",
                             "\xEF\xBB\xBF"
                             "a,b\n",
                             {{"a", "b"}}}),
    [](const testing::TestParamInfo<ReadCase>& param) { return param.param.name; });

TEST(CsvRead, TellsEachRecordsLineEnd) {
    const ReadBack back = ReadAll("a\nb\r\nc\rd");
    EXPECT_EQ(back.lineEnds, (std::vector<std::string>{"\n", "\r\n", "\r", ""}));
}

// Records that straddle the reader's blocks: a CR LF split between two reads, a field that
// outgrows the first buffer many times over, doubled quotes across the seams.
TEST(CsvRead, RecordsAcrossBlockBoundaries) {
    for (const std::size_t before : {65534u, 65535u, 65536u, 65537u}) {
        const std::string first(before, 'x');
        const ReadBack back = ReadAll(first + "\r\ny\r\n");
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
    const ReadBack back = ReadAll("\"" + quoted + "\",z\n" + "next\n");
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
        FaultCase{"blank_after_quote", "\"x\" ,y\n", 1, kAfterQuote},
        FaultCase{"not_utf8", "a\nb,c\xB3\n", 2,
                  "bytes that are not UTF-8 (0xB3 at byte 4 of the line); save the list as "
                  "CSV UTF-8"},
        FaultCase{"not_utf8_inside_a_quoted_line_break", "\"a\rbc\xFF\"\n", 2,
                  "bytes that are not UTF-8 (0xFF at byte 3 of the line); save the list as "
                  "CSV UTF-8"},
        FaultCase{"unclosed_quote_before_bad_bytes", "x\n\"a\nb\xFF\n", 2,
                  "a quoted field is never closed"}),
    [](const testing::TestParamInfo<FaultCase>& param) { return param.param.name; });

TEST(CsvRead, UnreadableInputIsAFault) {
    const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    csv::Reader reader(folder);
    EXPECT_FALSE(reader.NextRecord());
    ASSERT_TRUE(reader.fault().has_value());
    EXPECT_EQ(reader.fault()->line, 0u);
    EXPECT_EQ(reader.fault()->message, "cannot read: Is a directory");
    ::close(folder);
}

// Whatever the fields hold, writing them and reading the text back gives them again.
TEST(CsvRoundTrip, WrittenFieldsReadBackUnchanged) {
    const Records records = {
        {"plain", "with,comma", "with \"quotes\"", "line\nbreak", "cr\rlf\r\n"},
        {"", "", "", "", ""},
        {" blanks ", "\"", ",", "\n", "一号输送机"},
        {std::string(100000, '"'), std::string(70000, ','), "end"},
        {"last"},
    };
    for (const std::string_view lineEnd : {"\n", "\r\n", "\r"}) {
        const MemoryFile file;
        csv::Writer writer(file.fd());
        for (const std::vector<std::string>& record : records) {
            for (std::size_t i = 0; i < record.size(); ++i) {
                writer.Raw(i > 0 ? "," : "");
                writer.Field(record[i]);
            }
            writer.Raw(lineEnd);
        }
        ASSERT_TRUE(writer.Flush());
        const ReadBack back = ReadAll(file.Contents());
        ASSERT_FALSE(back.fault.has_value()) << back.fault->message;
        EXPECT_TRUE(back.records == records) << "line end " << testing::PrintToString(lineEnd);
    }
}

TEST(CsvWrite, QuotesOnlyWhatNeedsIt) {
    const MemoryFile file;
    csv::Writer writer(file.fd());
    for (const char* content : {"a b", "", "x,y", "q\"", "c\rd", "e\nf", "中文"}) {
        writer.Field(content);
        writer.Raw("|");
    }
    ASSERT_TRUE(writer.Flush());
    EXPECT_EQ(file.Contents(), "a b||\"x,y\"|\"q\"\"\"|\"c\rd\"|\"e\nf\"|中文|");
}

TEST(CsvWrite, AFailedWriteIsKeptAndNothingFollows) {
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    csv::Writer writer(full);
    writer.Raw(std::string(100000, 'x'));
    EXPECT_EQ(writer.error(), ENOSPC);
    writer.Raw("more");
    EXPECT_FALSE(writer.Flush());
    EXPECT_EQ(writer.error(), ENOSPC);
    ::close(full);
}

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
    EXPECT_EQ(csv::FirstInvalidUtf8(GetParam().text), GetParam().firstInvalid);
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
constexpr const char* kWorkedOut = ",result,,,6.594877,958,3833";
constexpr const char* kAppended = ",outcome,rule,message,power_kw,torque_nm,force_n";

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
    run.error = batch::RunCsv(
        {input.fd(), "plant.csv"}, {output.fd(), "<stdout>"}, options,
        [&](const batch::BatchError& note) { run.notes.push_back(batch::Describe(note)); });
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

TEST(BatchRun, BadRowAtTheEndLeavesNoOutput) {
    std::string input = std::string(kHeader) + "\n";
    for (int i = 0; i < 100000; ++i) {
        input += std::string(kWorkedRow) + "\n";
    }
    input += "800,1.6\n";
    const Outcome run = RunText(input);
    ASSERT_TRUE(run.error.has_value());
    EXPECT_EQ(batch::Describe(*run.error),
              "plant.csv:100002: this row has 2 fields, the header has 6");
    EXPECT_EQ(run.output.size(), 0u);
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
        batch::RunCsv({input.fd(), "plant.csv"}, {full, "<stdout>"}, {}, [](const auto&) {});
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
                              "\n800,\"1.6\"\"\",500,50000,200,5000" + kWorkedOut + "\n");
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
    ASSERT_TRUE(strict.error.has_value());
    std::string fault = GetParam().notes.front();
    const std::size_t read = fault.rfind(", read as ");
    fault = fault.substr(0, read) + " (it would be read as " + fault.substr(read + 10) + ")";
    EXPECT_EQ(batch::Describe(*strict.error), fault);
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
                        "...\" is not wholly a number, read as 1e+60"}}),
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

}  // namespace
}  // namespace korvel
