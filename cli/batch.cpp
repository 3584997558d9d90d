#include "cli/batch.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ostream>
#include <utility>
#include <vector>

#include "calc/calculation.h"
#include "calc/numbers.h"
#include "cli/csv.h"

namespace korvel::batch {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The six input columns, in the order in which a fault report lists missing ones.
enum class Input { Width, Speed, Diameter, Length, Capacity, Lift };

struct InputColumn {
    Input input;
    std::string_view name;
};

constexpr std::array<InputColumn, 6> kInputColumns = {{
    {Input::Width, "width"},
    {Input::Speed, "speed"},
    {Input::Diameter, "diameter"},
    {Input::Length, "length"},
    {Input::Capacity, "capacity"},
    {Input::Lift, "lift"},
}};
constexpr bool ListedInEnumOrder() {
    for (std::size_t i = 0; i < kInputColumns.size(); ++i) {
        if (static_cast<std::size_t>(kInputColumns[i].input) != i ||
            kInputColumns[i].name.empty()) {
            return false;
        }
    }
    return true;
}
static_assert(kInputColumns.size() == 6);
static_assert(ListedInEnumOrder(), "each column at the index of its Input, with a name");

// The columns appended to every row, after the input's own.
constexpr std::string_view kOutputColumns = "outcome,rule,message,power_kw,torque_nm,force_n";

// Output is collected in one buffer and handed to the sink in blocks of about this size:
// large enough that writing costs nothing next to the calculation, small enough that the
// output never adds noticeably to the memory that the input takes.
constexpr std::size_t kFlushSize = std::size_t{1} << 20;

std::size_t Index(Input input) {
    return static_cast<std::size_t>(input);
}

// Header names are matched without their surrounding blanks and without regard to letter
// case, since spreadsheet users write " Width" as readily as "width".
std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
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

// What the check of the whole input found out about its shape.
struct Layout {
    bool byteOrderMark = false;
    bool crlf = false;
    std::size_t fieldCount = 0;
    std::array<std::size_t, 6> columnOf{};  // field index of each Input
};

// A fault found by the check, placed so that the first one in the file can be reported.
struct Fault {
    std::size_t line = 0;
    std::string message;
};

std::string Plural(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::optional<Fault> CheckHeader(const std::vector<csv::Field>& header, std::size_t line,
                                 Layout& layout) {
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    layout.columnOf.fill(kNone);
    layout.fieldCount = header.size();
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string name = csv::Content(header[i]);
        for (const InputColumn& column : kInputColumns) {
            if (!EqualsIgnoringCase(TrimBlanks(name), column.name)) {
                continue;
            }
            std::size_t& at = layout.columnOf[Index(column.input)];
            if (at != kNone) {
                return Fault{line, "the column " + std::string(column.name) +
                                       " appears twice in the header (fields " +
                                       std::to_string(at + 1) + " and " + std::to_string(i + 1) +
                                       ")"};
            }
            at = i;
        }
    }
    std::vector<std::string_view> missing;
    for (const InputColumn& column : kInputColumns) {
        if (layout.columnOf[Index(column.input)] == kNone) {
            missing.push_back(column.name);
        }
    }
    if (missing.empty()) {
        return std::nullopt;
    }
    std::string message =
        missing.size() == 1 ? "the header has no column " : "the header has no columns ";
    for (std::size_t i = 0; i < missing.size(); ++i) {
        message += (i > 0 ? ", " : "");
        message += missing[i];
    }
    return Fault{line, message};
}

std::optional<Fault> CheckUtf8(std::string_view input) {
    const std::size_t bad = csv::FirstInvalidUtf8(input);
    if (bad == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view before = input.substr(0, bad);
    const std::size_t line =
        1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t lineStart =
        before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    std::array<char, 8> hex{};
    std::snprintf(hex.data(), hex.size(), "0x%02X", static_cast<unsigned char>(input[bad]));
    return Fault{line, "bytes that are not UTF-8 (" + std::string(hex.data()) + " at byte " +
                           std::to_string(bad - lineStart + 1) +
                           " of the line); save the list as CSV UTF-8"};
}

// Walks the whole input once without keeping anything per row or field. Returns the first
// fault in the file, so that the user can mend the list from the top.
std::optional<Fault> CheckInput(std::string_view input, Layout& layout) {
    std::optional<Fault> encodingFault = CheckUtf8(input);
    layout.byteOrderMark = input.substr(0, kByteOrderMark.size()) == kByteOrderMark;
    const std::size_t bodyOffset = layout.byteOrderMark ? kByteOrderMark.size() : 0;
    const std::string_view body = input.substr(bodyOffset);

    std::optional<Fault> shapeFault;
    csv::Reader reader(body);
    std::vector<csv::Field> header;
    if (reader.Next(header)) {
        layout.crlf = reader.endedWithCrLf();
        shapeFault = CheckHeader(header, reader.recordLine(), layout);
        std::size_t count = 0;
        while (!shapeFault && reader.Skip(count)) {
            if (count != layout.fieldCount) {
                shapeFault = Fault{reader.recordLine(),
                                   "this row has " + Plural(count, "field", "fields") +
                                       ", the header has " + std::to_string(layout.fieldCount)};
            }
        }
    } else if (!reader.failed()) {
        shapeFault = Fault{1, "no header row: the file is empty"};
    }
    if (!shapeFault && reader.failed()) {
        const csv::Fault& fault = reader.fault();
        shapeFault = Fault{fault.line, fault.message};
    }
    // On one line, bytes of another encoding come first: they are the likelier cause of a
    // header that names no known column, or of a row that splits wrongly.
    if (encodingFault && (!shapeFault || encodingFault->line <= shapeFault->line)) {
        return encodingFault;
    }
    return shapeFault;
}

// The appended fields of a row whose outcome is a message, built once per run: a million
// rows meet the same 65 rules over and over.
class MessageTails {
  public:
    explicit MessageTails(std::string_view lineEnd) {
        missing_ = Tail("missing", "", MessageOf(MessageId::MissingParameters).text, lineEnd);
        for (std::size_t i = 0; i < kLimitRules.size(); ++i) {
            limits_[i] = Tail("limit", std::to_string(kLimitRules[i].number),
                              LimitMessage(kLimitRules[i]), lineEnd);
        }
        for (const Message& message : kMessages) {
            errors_[static_cast<std::size_t>(message.id)] =
                Tail("error", "", message.text, lineEnd);
        }
    }

    const std::string& For(const Calculation& calculation) const {
        switch (calculation.kind) {
            case OutcomeKind::Limit:
                // By number (the table is numbered 1 to 65 in order): the matched rule may be
                // a copy of the table's record rather than an element of kLimitRules.
                return limits_[static_cast<std::size_t>(calculation.rule->number - 1)];
            case OutcomeKind::Error:
                return errors_[static_cast<std::size_t>(calculation.message)];
            case OutcomeKind::Missing:
            case OutcomeKind::Result:
                break;
        }
        return missing_;
    }

  private:
    static std::string Tail(std::string_view outcome, std::string_view rule,
                            std::string_view message, std::string_view lineEnd) {
        std::string tail = ",";
        tail += outcome;
        tail += ",";
        tail += rule;
        tail += ",";
        csv::AppendField(tail, message);
        tail += ",,,";
        tail += lineEnd;
        return tail;
    }

    std::string missing_;
    std::array<std::string, kLimitRuleCount> limits_;
    std::array<std::string, kMessages.size()> errors_;  // by MessageId
};

// Appends an input field as it was given, quoted only when its content needs it.
void AppendInputField(std::string& out, const csv::Field& field) {
    if (!field.quoted) {
        csv::AppendField(out, field.raw);
    } else if (csv::NeedsQuotes(field.raw)) {
        // The raw text between the quotes already has its inner quotes doubled.
        out.push_back('"');
        out.append(field.raw);
        out.push_back('"');
    } else {
        out.append(field.raw);
    }
}

class Output {
  public:
    explicit Output(OutputSink& sink) : sink_(sink) { buffer_.reserve(kFlushSize + 4096); }

    std::string& buffer() { return buffer_; }

    bool FlushWhenFull() { return buffer_.size() < kFlushSize || Flush(); }

    bool Flush() {
        const bool ok = buffer_.empty() || sink_.Write(buffer_);
        buffer_.clear();
        return ok;
    }

  private:
    OutputSink& sink_;
    std::string buffer_;
};

BatchError WriteFailure(const OutputSink& sink) {
    return BatchError{sink.Name(), 0, "cannot write: " + sink.FailureReason()};
}

class StringSink : public OutputSink {
  public:
    explicit StringSink(std::string& out) : out_(out) {}
    bool Write(std::string_view bytes) override {
        out_.append(bytes);
        return true;
    }
    std::string FailureReason() const override { return {}; }
    std::string Name() const override { return "<string>"; }

  private:
    std::string& out_;
};

class StreamSink : public OutputSink {
  public:
    explicit StreamSink(std::ostream& out) : out_(out) {}
    bool Write(std::string_view bytes) override {
        out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(out_);
    }
    std::string FailureReason() const override { return "the stream failed"; }
    std::string Name() const override { return "<stream>"; }

  private:
    std::ostream& out_;
};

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

std::optional<BatchError> RunCsv(std::string_view input, std::string_view fileName,
                                 OutputSink& sink) {
    Layout layout;
    if (std::optional<Fault> fault = CheckInput(input, layout)) {
        return BatchError{std::string(fileName), fault->line, std::move(fault->message)};
    }
    const std::string_view lineEnd = layout.crlf ? "\r\n" : "\n";
    const MessageTails messageTails(lineEnd);
    const std::string_view body = input.substr(layout.byteOrderMark ? kByteOrderMark.size() : 0);

    Output output(sink);
    std::string& out = output.buffer();
    csv::Reader reader(body);
    std::vector<csv::Field> fields;
    fields.reserve(layout.fieldCount);

    if (layout.byteOrderMark) {
        out.append(kByteOrderMark);
    }
    reader.Next(fields);
    for (const csv::Field& field : fields) {
        AppendInputField(out, field);
        out.push_back(',');
    }
    out.append(kOutputColumns);
    out.append(lineEnd);

    // Unescaped copies of the six input texts, for the rare quoted field with inner quotes.
    std::array<std::string, 6> unescaped;
    auto text = [&](Input column) {
        const std::size_t i = Index(column);
        return csv::ContentInto(fields[layout.columnOf[i]], unescaped[i]);
    };
    while (reader.Next(fields)) {
        InputTexts texts;
        texts.width = text(Input::Width);
        texts.speed = text(Input::Speed);
        texts.diameter = text(Input::Diameter);
        texts.length = text(Input::Length);
        texts.capacity = text(Input::Capacity);
        texts.lift = text(Input::Lift);
        const Calculation calculation = Calculate(texts);

        if (reader.plain()) {
            const std::string_view last = fields.back().raw;
            const auto recordEnd =
                static_cast<std::size_t>(last.data() - body.data()) + last.size();
            out.append(body.substr(reader.recordOffset(), recordEnd - reader.recordOffset()));
        } else {
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (i > 0) {
                    out.push_back(',');
                }
                AppendInputField(out, fields[i]);
            }
        }

        if (calculation.kind == OutcomeKind::Result) {
            out.append(",result,,,");
            out.append(SingleToText(calculation.result.power));
            out.push_back(',');
            out.append(Int32ToText(calculation.result.torque));
            out.push_back(',');
            out.append(Int32ToText(calculation.result.force));
            out.append(lineEnd);
        } else {
            out.append(messageTails.For(calculation));
        }
        if (!output.FlushWhenFull()) {
            return WriteFailure(sink);
        }
    }
    if (!output.Flush()) {
        return WriteFailure(sink);
    }
    return std::nullopt;
}

std::optional<BatchError> RunCsv(std::string_view input, std::string_view fileName,
                                 std::string& out) {
    StringSink sink(out);
    return RunCsv(input, fileName, sink);
}

std::optional<BatchError> RunCsv(std::string_view input, std::string_view fileName,
                                 std::ostream& out) {
    StreamSink sink(out);
    std::optional<BatchError> error = RunCsv(input, fileName, sink);
    if (!error && !out.flush()) {
        return WriteFailure(sink);
    }
    return error;
}

}  // namespace korvel::batch
