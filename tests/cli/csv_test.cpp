// The CSV reader and writer of korvel-calc, and the batch run driven through its library
// entry point (the way the fuzz harness drives it).
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/csv.h"

namespace korvel {
namespace {

using Records = std::vector<std::vector<std::string>>;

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
    const csv::Table table = csv::ReadAll(GetParam().text);
    ASSERT_TRUE(table.ok) << table.fault.message;
    EXPECT_EQ(table.records, GetParam().records);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CsvRead,
    testing::Values(ReadCase{"plain", "a,b,c\n1,2,3\n", {{"a", "b", "c"}, {"1", "2", "3"}}},
                    ReadCase{"crlf", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}},
                    ReadCase{"no_final_line_break", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}},
                    ReadCase{"empty_fields", ",,\n", {{"", "", ""}}},
                    ReadCase{"trailing_comma_at_end", "a,", {{"a", ""}}},
                    ReadCase{"blanks_kept", " a , b \n", {{" a ", " b "}}},
                    ReadCase{"quoted_comma", "\"a,b\",c\n", {{"a,b", "c"}}},
                    ReadCase{"doubled_quote", "\"say \"\"hi\"\"\"\n", {{"say \"hi\""}}},
                    ReadCase{"quoted_line_breaks", "\"x\ny\",\"p\r\nq\"\n", {{"x\ny", "p\r\nq"}}},
                    ReadCase{"quoted_empty", "\"\",x\n", {{"", "x"}}},
                    ReadCase{"quote_inside_unquoted", "5\" pipe,a\"b\n", {{"5\" pipe", "a\"b"}}},
                    ReadCase{"lone_cr_is_text", "a\rb,c\n", {{"a\rb", "c"}}},
                    ReadCase{"cr_at_the_very_end", "a,b\r", {{"a", "b\r"}}},
                    ReadCase{"empty_lines_skipped", "\n\na\n\r\n\nb\n\n", {{"a"}, {"b"}}},
                    ReadCase{"blank_line_is_a_record", "a\n \n", {{"a"}, {" "}}},
                    ReadCase{"long_unquoted_record",
                             "width,speed,diameter,length,capacity,lift\n",
                             {{"width", "speed", "diameter", "length", "capacity", "lift"}}},
                    ReadCase{"quoted_field_after_a_long_plain_prefix",
                             "abcdefghijkl,\"m,n\"\n",
                             {{"abcdefghijkl", "m,n"}}}),
    [](const testing::TestParamInfo<ReadCase>& param) { return param.param.name; });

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
    const csv::Table table = csv::ReadAll(GetParam().text);
    ASSERT_FALSE(table.ok);
    EXPECT_EQ(table.fault.line, GetParam().line);
    EXPECT_EQ(table.fault.message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CsvFault,
    testing::Values(
        FaultCase{"unclosed", "a\nb,\"c\nd\n", 2, "a quoted field is never closed"},
        FaultCase{"unclosed_after_doubled_quotes", "\"a\"\"\n", 1,
                  "a quoted field is never closed"},
        FaultCase{"text_after_quote", "a\n\"x\ny\"z\n", 3,
                  "text after the closing quote of a field (a quote inside a quoted field "
                  "must be doubled)"},
        FaultCase{"blank_after_quote", "\"x\" ,y\n", 1,
                  "text after the closing quote of a field (a quote inside a quoted field "
                  "must be doubled)"}),
    [](const testing::TestParamInfo<FaultCase>& param) { return param.param.name; });

// Whatever the fields hold, writing them and reading the text back gives them again.
TEST(CsvRoundTrip, WrittenFieldsReadBackUnchanged) {
    const Records records = {
        {"plain", "with,comma", "with \"quotes\"", "line\nbreak", "cr\rlf\r\n"},
        {"", "", "", "", ""},
        {" blanks ", "\"", ",", "\n", "一号输送机"},
        {""},
        {"last"},
    };
    for (const bool crlf : {false, true}) {
        const std::string text = csv::WriteAll(records, crlf);
        const csv::Table table = csv::ReadAll(text);
        ASSERT_TRUE(table.ok) << table.fault.message;
        EXPECT_EQ(table.records, records) << text;
    }
}

TEST(CsvWrite, QuotesOnlyWhatNeedsIt) {
    std::string out;
    for (const char* content : {"a b", "", "x,y", "q\"", "c\rd", "e\nf", "中文"}) {
        csv::AppendField(out, content);
        out += '|';
    }
    EXPECT_EQ(out, "a b||\"x,y\"|\"q\"\"\"|\"c\rd\"|\"e\nf\"|中文|");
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

TEST(BatchRun, BadRowAtTheEndLeavesNoOutput) {
    std::string input = std::string(kHeader) + "\n";
    for (int i = 0; i < 1000; ++i) {
        input += std::string(kWorkedRow) + "\n";
    }
    input += "800,1.6\n";
    std::string out;
    const auto error = batch::RunCsv(input, "plant.csv", out);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(batch::Describe(*error), "plant.csv:1002: this row has 2 fields, the header has 6");
    EXPECT_TRUE(out.empty());
}

// Output far beyond one block of the output buffer arrives whole and in order.
TEST(BatchRun, LargeOutputPassesEveryBlockOnce) {
    constexpr int kRows = 60000;
    std::string input = std::string(kHeader) + "\n";
    std::string expected = std::string(kHeader) + kAppended + "\n";
    for (int i = 0; i < kRows; ++i) {
        input += std::string(kWorkedRow) + "\n";
        expected += std::string(kWorkedRow) + kWorkedOut + "\n";
    }
    std::ostringstream stream;
    ASSERT_FALSE(batch::RunCsv(input, "plant.csv", stream).has_value());
    EXPECT_EQ(stream.str(), expected);
}

class FailingSink : public batch::OutputSink {
  public:
    bool Write(std::string_view bytes) override {
        written += bytes.size();
        return false;
    }
    std::string FailureReason() const override { return "No space left on device"; }
    std::string Name() const override { return "<stdout>"; }
    std::size_t written = 0;
};

TEST(BatchRun, FailedWriteIsReported) {
    const std::string input = std::string(kHeader) + "\n" + kWorkedRow + "\n";
    FailingSink sink;
    const auto error = batch::RunCsv(input, "plant.csv", sink);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(batch::Describe(*error), "<stdout>: cannot write: No space left on device");
    EXPECT_GT(sink.written, 0u);
}

TEST(BatchRun, InnerQuotesOfAnInputColumnAreUnescapedBeforeTheCalculation) {
    // The speed reads as "1.6\"" and so as 1.6; written back with its quote doubled.
    const std::string input = std::string(kHeader) + "\n800,\"1.6\"\"\",500,50000,200,\"5000\"\n";
    std::string out;
    ASSERT_FALSE(batch::RunCsv(input, "plant.csv", out).has_value());
    EXPECT_EQ(out, std::string(kHeader) + kAppended + "\n800,\"1.6\"\"\",500,50000,200,5000" +
                       kWorkedOut + "\n");
}

}  // namespace
}  // namespace korvel
