#include "cli/batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "calc/calculation.h"
#include "calc/numbers.h"
#include "calc/working.h"
#include "cli/csv.h"
#include "cli/explain.h"

namespace korvel::batch {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The six input columns are the calculation's fields, named as kFields names them.
// The columns appended to every row, after the input's own.
constexpr std::string_view kOutputColumns = "outcome,rule,message,power_kw,torque_nm,force_n";

constexpr std::size_t kNoField = static_cast<std::size_t>(-1);

std::string_view TrimBlanks(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char ca = a[i];
        if (ca >= 'A' && ca <= 'Z') {
            ca = static_cast<char>(ca - 'A' + 'a');
        }
        if (ca != b[i]) {
            return false;
        }
    }
    return true;
}

// A column's name with its typed unit as list writers join them: width_mm, speed_m_s.
std::string ColumnWithUnit(const FieldRecord& field) {
    std::string name = std::string(field.name) + "_" + std::string(field.typedUnit);
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

// The input column a header field names, if any: by the name korvel-calc always took, with
// its unit as engineers' lists write it (width_mm), or by the window's caption (带宽). Names
// are matched without their surrounding blanks and without regard to letter case, since
// spreadsheet users write " Width" as readily as "width".
const FieldRecord* MatchInputColumn(std::string_view name) {
    const std::string_view trimmed = TrimBlanks(name);
    for (const FieldRecord& names : kFields) {
        if (EqualsIgnoringCase(trimmed, names.name) ||
            EqualsIgnoringCase(trimmed, ColumnWithUnit(names)) || trimmed == names.caption) {
            return &names;
        }
    }
    return nullptr;
}

// What the header row says about the rows below it.
struct Header {
    std::size_t fieldCount = 0;
    std::array<std::size_t, 6> fieldOf{};  // field index of each Input
    std::string_view lineEnd;              // of the output: the header's own

    // The six input columns in the order in which they stand in a row, so that a row's
    // fields are matched to them in one pass.
    std::array<const FieldRecord*, 6> inRowOrder{};
};

// Reads the header's fields, writes them back followed by the appended column names, and
// works out where the six inputs stand. Returns a fault of the header, if any.
std::optional<std::string> ReadHeader(csv::Reader& reader, csv::Writer& out, Header& header,
                                      const Options& options) {
    header.fieldOf.fill(kNoField);
    header.lineEnd = reader.lineEnd().empty() ? "\n" : reader.lineEnd();
    bool semicolons = false;
    std::string_view name;
    while (reader.NextField(name)) {
        const std::size_t index = header.fieldCount++;
        semicolons = name.find(';') != std::string_view::npos;
        out.Field(name);
        out.Raw(",");
        const FieldRecord* column = MatchInputColumn(name);
        if (column == nullptr) {
            continue;
        }
        std::size_t& at = header.fieldOf[Index(column->field)];
        if (at != kNoField) {
            return "the column " + std::string(column->name) +
                   " appears twice in the header (fields " + std::to_string(at + 1) + " and " +
                   std::to_string(index + 1) + ")";
        }
        at = index;
    }
    if (reader.fault()) {
        return std::nullopt;  // the caller reports the reader's fault
    }
    out.Raw(kOutputColumns);
    if (options.explain) {
        out.Raw(",");
        out.Raw(explain::kColumnNames);
    }
    out.Raw(header.lineEnd);

    if (header.fieldCount == 1 && semicolons) {
        return std::string(
            "the header is one field holding semicolons: this list separates its fields with "
            "\";\", as spreadsheets do where the decimal mark is a comma; save it as CSV with "
            "\",\" between fields and \".\" as the decimal mark");
    }
    std::string missing;
    std::size_t missingCount = 0;
    for (const FieldRecord& column : kFields) {
        if (header.fieldOf[Index(column.field)] == kNoField) {
            missing += missingCount++ > 0 ? ", " : "";
            missing += column.name;
        }
    }
    if (missingCount == 0) {
        for (std::size_t i = 0; i < kFields.size(); ++i) {
            header.inRowOrder[i] = &kFields[i];
        }
        std::sort(header.inRowOrder.begin(), header.inRowOrder.end(),
                  [&](const FieldRecord* a, const FieldRecord* b) {
                      return header.fieldOf[Index(a->field)] < header.fieldOf[Index(b->field)];
                  });
        return std::nullopt;
    }
    return (missingCount == 1 ? "the header has no column " : "the header has no columns ") +
           missing;
}

// Whether a field's text is a number and nothing else, blanks around it aside: then the
// calculation's reading of it (the number it begins with) loses nothing.
bool IsWhollyNumber(std::string_view text) {
    text = TrimBlanks(text);
    const std::size_t length = ReadLeadingNumber(text).length;
    return length != 0 && length == text.size();
}

// A field's text for a one-line message: control characters written as escapes, and a
// long text cut (at a character boundary) with "..." after it.
std::string Shown(std::string_view text) {
    constexpr std::size_t kMostBytes = 40;
    std::string shown;
    std::size_t i = 0;
    for (; i < text.size() && shown.size() < kMostBytes; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            std::array<char, 8> escape{};
            std::snprintf(escape.data(), escape.size(), "\\x%02X", c);
            shown += escape.data();
        } else {
            shown += static_cast<char>(c);
        }
    }
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) {
        shown += text[i++];  // the rest of a character that began within the limit
    }
    if (i < text.size()) {
        shown += "...";
    }
    return shown;
}

// The number the calculation reads from a text, shortest round-trip form.
std::string NumberRead(std::string_view text) {
    std::array<char, 32> digits{};
    const double value = TextToNumber(text) + 0.0;  // -0 shows as 0
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    return std::string(digits.data(), written.ptr);
}

// Writes a row's fields back as given and picks out the six input texts; returns the
// number of fields (a fault of the row's CSV stays with the reader).
std::size_t CopyRowFields(csv::Reader& reader, csv::Writer& out, const Header& header,
                          std::array<std::string_view, 6>& texts) {
    // A row without quotes is its fields written back as CSV: its bytes are copied whole
    // rather than field by field, for the speed goal of make bench-cli.
    const bool plain = reader.record().find('"') == std::string_view::npos;
    if (plain) {
        out.Raw(reader.record());
    }
    std::size_t count = 0;
    std::size_t nextInput = 0;  // in header.inRowOrder
    std::string_view field;
    while (reader.NextField(field)) {
        if (!plain) {
            out.Raw(count > 0 ? "," : "");
            out.Field(field);
        }
        if (nextInput < header.inRowOrder.size()) {
            const Field next = header.inRowOrder[nextInput]->field;
            if (header.fieldOf[Index(next)] == count) {
                texts[Index(next)] = field;
                ++nextInput;
            }
        }
        ++count;
    }
    return count;
}

std::string FieldCountFault(std::size_t count, const Header& header, std::string_view lineEnd,
                            std::string_view previousLineEnd) {
    std::string message = "this row has " + std::to_string(count) +
                          (count == 1 ? " field" : " fields") + ", the header has " +
                          std::to_string(header.fieldCount);
    // A stray CR in a list of LF lines splits a row in two.
    if (header.lineEnd != "\r" && (lineEnd == "\r" || previousLineEnd == "\r")) {
        message +=
            " (a lone CR ends a line, here unlike the header's: a CR inside a field must be "
            "quoted)";
    }
    return message;
}

// Whether a text holds nothing that a CSV field must quote: a comma, a quote, CR or LF.
constexpr bool PlainField(std::string_view text) {
    return text.find_first_of(",\"\r\n") == std::string_view::npos;
}

// The messages are written as they are, unquoted: a limit message is its text, a number and
// the capacity unit.
constexpr bool EveryMessagePlain() {
    for (const Message& message : kMessages) {
        if (!PlainField(message.text)) {
            return false;
        }
    }
    return PlainField(kCapacityUnit);
}
static_assert(EveryMessagePlain(), "a message with a comma, quote or line break needs quoting");

// The outcome, rule and message fields of every message a row can get, written once per
// run: a million rows meet the same few dozen messages over and over, and building each
// one's text for every row would cost the speed goal of make bench-cli.
class MessageColumns {
  public:
    MessageColumns() {
        for (const Message& message : kMessages) {
            byMessage_[static_cast<std::size_t>(message.id)] = Columns(
                message.id == MessageId::MissingParameters ? "missing" : "error", "", message.text);
        }
        for (const LimitRule& rule : kLimitRules) {
            byRule_[static_cast<std::size_t>(rule.number - 1)] =
                Columns("limit", std::to_string(rule.number), LimitMessage(rule));
        }
    }

    std::string_view For(const Calculation& calculation) const {
        if (calculation.kind == OutcomeKind::Limit) {
            return byRule_[static_cast<std::size_t>(calculation.rule->number - 1)];
        }
        return byMessage_[static_cast<std::size_t>(calculation.message)];
    }

  private:
    static std::string Columns(std::string_view outcome, std::string_view rule,
                               std::string_view message) {
        return std::string(outcome) + "," + std::string(rule) + "," + std::string(message);
    }

    std::array<std::string, kMessages.size()> byMessage_;
    std::array<std::string, kLimitRuleCount> byRule_;
};

// The appended fields of one row, from "outcome" to "force_n", without the line end.
void WriteOutcome(csv::Writer& out, const Calculation& calculation,
                  const MessageColumns& messageColumns) {
    switch (calculation.kind) {
        case OutcomeKind::Result:
            out.Raw("result,,,");
            out.Raw(SingleToText(calculation.result.power));
            out.Raw(",");
            out.Raw(Int32ToText(calculation.result.torque));
            out.Raw(",");
            out.Raw(Int32ToText(calculation.result.force));
            return;
        case OutcomeKind::Missing:
        case OutcomeKind::Limit:
        case OutcomeKind::Error:
            out.Raw(messageColumns.For(calculation));
            out.Raw(",,,");
            return;
    }
}

// The working's columns of a row (--explain); only a result has them.
void WriteWorkingColumns(csv::Writer& out, const InputTexts& texts,
                         const Calculation& calculation) {
    if (calculation.kind != OutcomeKind::Result) {
        out.Raw(",,,,");
        return;
    }
    std::string columns;
    explain::AppendColumns(columns, ReadInputs(texts), calculation);
    out.Raw(columns);
}

// A file descriptor closed when it goes out of scope.
class OwnedFd {
  public:
    explicit OwnedFd(int fd) : fd_(fd) {}
    ~OwnedFd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// The folder of temporary files: TMPDIR, else /tmp.
std::string TemporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// A temporary file only this process reaches: unnamed (O_TMPFILE), so that it is gone
// however the program ends; where the file system cannot do that, a file of mode 0600
// whose name is removed at once.
int OpenSpool(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
        return fd;
    }
    std::string path = folder + "/korvel-calc-XXXXXX";
    const int named = ::mkostemp(path.data(), O_CLOEXEC);
    if (named >= 0) {
        ::unlink(path.c_str());
    }
    return named;
}

std::string Reason(int error) {
    return std::strerror(error);
}

// The spool's bytes, from its start, to the output.
std::optional<BatchError> CopySpool(int spool, const std::string& folder, const Stream& output) {
    if (::lseek(spool, 0, SEEK_SET) != 0) {
        return BatchError{folder, 0, "cannot read the temporary file back: " + Reason(errno)};
    }
    std::array<char, std::size_t{64} << 10> block{};
    for (;;) {
        const ssize_t got = ::read(spool, block.data(), block.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return BatchError{folder, 0, "cannot read the temporary file back: " + Reason(errno)};
        }
        if (got == 0) {
            return std::nullopt;
        }
        const int error =
            csv::WriteAll(output.fd, std::string_view(block.data(), static_cast<std::size_t>(got)));
        if (error != 0) {
            return BatchError{output.name, 0, "cannot write: " + Reason(error)};
        }
    }
}

}  // namespace

std::string Describe(const BatchError& error) {
    std::string text = error.file;
    if (error.line > 0) {
        text += ':';
        text += std::to_string(error.line);
    }
    text += ": ";
    text += error.message;
    return text;
}

std::optional<BatchError> RunCsv(const Stream& input, const Stream& output, const Options& options,
                                 const NoteHandler& note) {
    const std::string folder = TemporaryFolder();
    const OwnedFd spool(OpenSpool(folder));
    if (spool.get() < 0) {
        return BatchError{folder, 0, "cannot create a temporary file: " + Reason(errno)};
    }
    csv::Reader reader(input.fd);
    csv::Writer out(spool.get());
    auto inputFault = [&](std::size_t line, std::string message) {
        return BatchError{input.name, line, std::move(message)};
    };
    auto readerFault = [&] { return inputFault(reader.fault()->line, reader.fault()->message); };
    auto spoolFault = [&] {
        return BatchError{folder, 0, "cannot write the temporary file: " + Reason(out.error())};
    };

    if (!reader.NextRecord()) {
        return reader.fault() ? readerFault() : inputFault(1, "no header row: the file is empty");
    }
    if (reader.byteOrderMark()) {
        out.Raw(kByteOrderMark);
    }
    Header header;
    if (std::optional<std::string> fault = ReadHeader(reader, out, header, options)) {
        return inputFault(reader.recordLine(), std::move(*fault));
    }
    if (reader.fault()) {
        return readerFault();
    }

    const MessageColumns messageColumns;
    std::string_view previousLineEnd = reader.lineEnd();
    while (reader.NextRecord()) {
        std::array<std::string_view, 6> texts;
        const std::size_t count = CopyRowFields(reader, out, header, texts);
        if (reader.fault()) {
            return readerFault();
        }
        if (count != header.fieldCount) {
            return inputFault(reader.recordLine(),
                              FieldCountFault(count, header, reader.lineEnd(), previousLineEnd));
        }
        previousLineEnd = reader.lineEnd();
        for (const FieldRecord& column : kFields) {
            const std::string_view text = texts[Index(column.field)];
            if (text.empty() || IsWhollyNumber(text)) {
                continue;
            }
            BatchError partly = inputFault(
                reader.recordLine(), std::string(column.name) + " (field " +
                                         std::to_string(header.fieldOf[Index(column.field)] + 1) +
                                         "): \"" + Shown(text) + "\" is not wholly a number");
            if (options.strict) {
                partly.message += " (it would be read as " + NumberRead(text) + ")";
                return partly;
            }
            partly.message += ", read as " + NumberRead(text);
            note(partly);
        }
        const InputTexts inputTexts = TextsOf(texts);
        const Calculation calculation = Calculate(inputTexts);
        out.Raw(",");
        WriteOutcome(out, calculation, messageColumns);
        if (options.explain) {
            WriteWorkingColumns(out, inputTexts, calculation);
        }
        out.Raw(header.lineEnd);
        if (out.error() != 0) {
            return spoolFault();
        }
    }
    if (reader.fault()) {
        return readerFault();
    }
    if (!out.Flush()) {
        return spoolFault();
    }
    return CopySpool(spool.get(), folder, output);
}

}  // namespace korvel::batch
