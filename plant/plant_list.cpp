#include "plant/plant_list.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

#include "calc/fields.h"
#include "calc/numbers.h"
#include "calc/working.h"
#include "plant/columns.h"
#include "plant/explain.h"
#include "plant/notes.h"
#include "plant/records.h"

namespace korvel::plant {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The bytes read before the encoding is told: a list whose first 64 KiB are UTF-8 is UTF-8.
constexpr std::size_t kLookahead = std::size_t{64} << 10;

// The output buffer: the sink is called once per this many bytes.
constexpr std::size_t kOutputBlock = std::size_t{16} << 10;

constexpr std::size_t kNoField = static_cast<std::size_t>(-1);

// The columns appended to every row, after the input's own, and the last one.
constexpr std::array<std::string_view, 6> kOutcomeColumns = {"outcome",  "rule",      "message",
                                                             "power_kw", "torque_nm", "force_n"};
constexpr std::array<std::string_view, 4> kWorkingColumns = {
    "moving_mass_kg_m", "length_coefficient", "drum_speed_rpm", "motor_rating_kw"};
constexpr std::string_view kNotesColumn = "notes";

std::string Hex(unsigned char byte) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "0x%02X", byte);
    return text.data();
}

// The output: buffered, handed to the sink in blocks; after the first refusal, nothing more.
class Output {
  public:
    // The buffer is not filled first: only the bytes written are touched.
    explicit Output(Sink& sink) : sink_(sink), buffer_(new char[kOutputBlock]) {}

    void SetSeparator(char separator) { separator_ = separator; }
    char separator() const { return separator_; }

    void Raw(std::string_view bytes) {
        if (bytes.size() <= kOutputBlock - used_) {
            std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
            used_ += bytes.size();
            return;
        }
        if (!Flush()) {
            return;
        }
        if (bytes.size() >= kOutputBlock) {
            failed_ = !sink_(bytes);
            return;
        }
        std::memcpy(buffer_.get(), bytes.data(), bytes.size());
        used_ = bytes.size();
    }
    void Separator() { Raw(std::string_view(&separator_, 1)); }

    // Whether a field of this content must be quoted: it holds the separator, a quote, CR or
    // LF.
    bool NeedsQuotes(std::string_view content) const {
        return std::any_of(content.begin(), content.end(), [this](char c) {
            return c == separator_ || c == '"' || c == '\r' || c == '\n';
        });
    }

    // One field, quoted only when it needs to be.
    void Field(std::string_view content) {
        if (!NeedsQuotes(content)) {
            Raw(content);
            return;
        }
        Raw("\"");
        for (std::size_t quote = content.find('"'); quote != std::string_view::npos;
             quote = content.find('"')) {
            Raw(content.substr(0, quote + 1));
            Raw("\"");
            content.remove_prefix(quote + 1);
        }
        Raw(content);
        Raw("\"");
    }

    bool Flush() {
        if (!failed_ && used_ > 0) {
            failed_ = !sink_(std::string_view(buffer_.get(), used_));
        }
        used_ = 0;
        return !failed_;
    }
    bool failed() const { return failed_; }

  private:
    Sink& sink_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    bool failed_ = false;
    char separator_ = ',';
};

// Whether a text holds nothing that a field must quote, whichever the separator.
constexpr bool PlainField(std::string_view text) {
    return text.find_first_of(",\t\"\r\n") == std::string_view::npos;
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
static_assert(EveryMessagePlain(), "a message with a separator, quote or line break needs quoting");

// The outcome, rule and message fields of every message a row can get, written once per
// run: a long list meets the same few dozen messages over and over.
class MessageColumns {
  public:
    explicit MessageColumns(char separator) {
        for (const Message& message : kMessages) {
            byMessage_[static_cast<std::size_t>(message.id)] =
                Columns(separator, message.id == MessageId::MissingParameters ? "missing" : "error",
                        "", message.text);
        }
        for (const LimitRule& rule : kLimitRules) {
            byRule_[static_cast<std::size_t>(rule.number - 1)] =
                Columns(separator, "limit", std::to_string(rule.number), LimitMessage(rule));
        }
    }

    std::string_view For(const Calculation& calculation) const {
        if (calculation.kind == OutcomeKind::Limit) {
            return byRule_[static_cast<std::size_t>(calculation.rule->number - 1)];
        }
        return byMessage_[static_cast<std::size_t>(calculation.message)];
    }

  private:
    static std::string Columns(char separator, std::string_view outcome, std::string_view rule,
                               std::string_view message) {
        std::string text(outcome);
        text += separator;
        text += rule;
        text += separator;
        text += message;
        return text;
    }

    std::array<std::string, kMessages.size()> byMessage_;
    std::array<std::string, kLimitRuleCount> byRule_;
};

// A header field split off a line for telling the separator: quotes taken as they come.
std::vector<std::string_view> SplitLine(std::string_view line, char separator) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    bool quoted = false;
    for (std::size_t at = 0; at <= line.size(); ++at) {
        if (at < line.size() && line[at] == '"') {
            quoted = !quoted;
        } else if (at == line.size() || (!quoted && line[at] == separator)) {
            std::string_view field = line.substr(start, at - start);
            if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
                field = field.substr(1, field.size() - 2);
            }
            fields.push_back(field);
            start = at + 1;
        }
    }
    return fields;
}

std::size_t InputColumnsNamed(std::string_view line, char separator) {
    std::size_t count = 0;
    for (const std::string_view field : SplitLine(line, separator)) {
        count += ReadColumnName(field).kind != ColumnName::Kind::Other ? 1U : 0U;
    }
    return count;
}

// Tabs when the header read with tabs names more of the input columns than read with commas
// (or, naming none either way, has tabs and no commas).
char TellSeparator(std::string_view headerLine) {
    const std::size_t byTabs = InputColumnsNamed(headerLine, '\t');
    const std::size_t byCommas = InputColumnsNamed(headerLine, ',');
    if (byTabs != byCommas) {
        return byTabs > byCommas ? '\t' : ',';
    }
    return headerLine.find('\t') != std::string_view::npos &&
                   headerLine.find(',') == std::string_view::npos
               ? '\t'
               : ',';
}

}  // namespace

class Run::State {
  public:
    State(const Options& options, Sink sink, Gb18030Converter* gb18030, NoticeHandler notices)
        : options_(options),
          sink_(std::move(sink)),
          gb18030_(gb18030),
          notices_(std::move(notices)),
          out_(sink_) {}

    bool Feed(std::string_view bytes, bool last);
    bool Finish();

    Options options_;
    Sink sink_;
    Gb18030Converter* gb18030_;
    NoticeHandler notices_;
    Output out_;
    Records records_;
    Summary summary_;
    std::optional<Report> fault_;
    bool stopped_ = false;
    bool finished_ = false;

  private:
    bool Stop(std::size_t line, std::string message) {
        fault_ = Report{line, std::move(message)};
        stopped_ = true;
        return false;
    }
    bool Decide(bool last);
    bool Decode(std::string_view bytes, bool last);
    bool DecodeUtf16(std::string_view bytes, bool last);
    bool DecodeGb18030(std::string_view bytes, bool last);
    bool TakeText(std::string_view text);
    void NoteRawPosition(std::string_view consumed);
    bool DecodeFault(std::string_view what, std::string_view consumedBefore, unsigned char byte);
    bool Process();
    bool ReadHeader();
    void WriteRow();
    void WriteFaultRow(std::size_t count);

    // Telling the encoding.
    std::string lookahead_;
    bool decided_ = false;
    std::string carry_;    // raw bytes of a character cut off at the end of a block
    std::string decoded_;  // UTF-8 of the last block, for the records
    bool firstText_ = true;
    // Where the raw input stands, for the place of a decoding fault: lines, and bytes since
    // the last line end.
    std::size_t rawLine_ = 1;
    std::size_t rawLineBytes_ = 0;
    bool rawAfterCr_ = false;

    // The header.
    bool separatorTold_ = false;
    bool headerRead_ = false;
    std::size_t fieldCount_ = 0;
    std::array<std::size_t, 6> fieldOf_{};
    std::array<int, 6> scaleOf_{};
    std::array<const FieldRecord*, 6> inRowOrder_{};
    std::string_view lineEnd_;
    std::optional<MessageColumns> messageColumns_;
    std::string_view previousLineEnd_;

    // One row's working texts.
    std::array<std::string, 6> scaled_;
    std::string notes_;
    std::string working_;
};

bool Run::State::Finish() {
    if (finished_) {
        return !stopped_;
    }
    finished_ = true;
    if (!Feed({}, true)) {
        return false;
    }
    if (!headerRead_) {
        return Stop(1, "no header row: the file is empty");
    }
    if (options_.strict && summary_.notedFields > 0) {
        const std::size_t count = summary_.notedFields;
        return Stop(0, std::to_string(count) + (count == 1 ? " field is" : " fields are") +
                           " not wholly a number (--strict refuses them); nothing was written");
    }
    if (!out_.Flush()) {
        stopped_ = true;
        return false;
    }
    return true;
}

bool Run::State::Feed(std::string_view bytes, bool last) {
    if (stopped_) {
        return false;
    }
    if (!decided_) {
        if (lookahead_.empty()) {
            lookahead_.reserve(kLookahead);  // grown once, not block by block
        }
        lookahead_.append(bytes);
        if (lookahead_.size() < kLookahead && !last) {
            return true;
        }
        if (!Decide(last)) {
            return !stopped_;  // stopped, or a character cut off at the end: more is needed
        }
        std::string lookahead = std::move(lookahead_);
        lookahead_ = std::string();
        if (!Decode(lookahead, last)) {
            return false;
        }
    } else if (!Decode(bytes, last)) {
        return false;
    }
    if (last) {
        records_.End();
    }
    return Process();
}

// Tells the encoding from the byte-order mark, else from the first block: UTF-8 when it is,
// GB18030 when it is not. The mark is taken off; the output gets one of its own unless the
// input was plain UTF-8. False when the run stops, or when the block ends in what may be the
// start of a UTF-8 character: then it waits for the next bytes.
bool Run::State::Decide(bool last) {
    decided_ = true;
    std::string_view head = lookahead_;
    std::size_t mark = 0;
    if (head.starts_with(kByteOrderMark)) {
        summary_.encoding = Encoding::Utf8WithMark;
        mark = kByteOrderMark.size();
    } else if (head.starts_with("\xFF\xFE")) {
        summary_.encoding = Encoding::Utf16Le;
        mark = 2;
    } else if (head.starts_with("\xFE\xFF")) {
        summary_.encoding = Encoding::Utf16Be;
        mark = 2;
    } else {
        const std::size_t bad = FirstInvalidUtf8(head);
        // A character cut off at the end of the block is no fault yet.
        const bool cutOff = !last && bad != std::string_view::npos && head.size() - bad < 4 &&
                            static_cast<unsigned char>(head[bad]) >= 0xC2;
        if (cutOff) {
            decided_ = false;  // told with the next bytes
            return false;
        }
        if (bad != std::string_view::npos) {
            summary_.encoding = Encoding::Gb18030;
            if (gb18030_ == nullptr) {
                const std::string_view before = head.substr(0, bad);
                const std::size_t lineStart = before.find_last_of("\r\n") + 1;
                return Stop(1 + CountLineEnds(before),
                            "bytes that are not UTF-8 (" +
                                Hex(static_cast<unsigned char>(head[bad])) + " at byte " +
                                std::to_string(bad - lineStart + 1) +
                                " of the line), and no GB18030 converter is at hand to read "
                                "them; save the list as CSV UTF-8");
            }
        }
    }
    lookahead_.erase(0, mark);
    const bool utf8 =
        summary_.encoding == Encoding::Utf8 || summary_.encoding == Encoding::Utf8WithMark;
    records_.CheckUtf8(utf8, mark);
    rawLineBytes_ = mark;
    if (summary_.encoding != Encoding::Utf8) {
        out_.Raw(kByteOrderMark);
    }
    return true;
}

bool Run::State::Decode(std::string_view bytes, bool last) {
    switch (summary_.encoding) {
        case Encoding::Utf8:
        case Encoding::Utf8WithMark:
            return TakeText(bytes);
        case Encoding::Utf16Le:
        case Encoding::Utf16Be:
            return DecodeUtf16(bytes, last);
        case Encoding::Gb18030:
            return DecodeGb18030(bytes, last);
    }
    return false;
}

// Text for the records: a second byte-order mark at the very start is a fault of its own, as
// it would otherwise hide in the first column's name.
bool Run::State::TakeText(std::string_view text) {
    if (firstText_ && !text.empty()) {
        firstText_ = false;
        if (text.starts_with(kByteOrderMark)) {
            return Stop(1,
                        "the file begins with two byte-order marks (U+FEFF twice): a tool added "
                        "its own to one already there; save the list again as CSV UTF-8");
        }
    }
    if (!records_.Append(text)) {
        stopped_ = true;
        fault_ = records_.fault();
        return false;
    }
    return true;
}

// Counts the line ends of raw bytes taken (those of GB18030 and UTF-16 are the ASCII ones):
// CR and LF each, less the LF of each CR LF, in loops without a carried state that the
// compiler makes wide; then the bytes since the last of them.
void Run::State::NoteRawPosition(std::string_view consumed) {
    if (consumed.empty()) {
        return;
    }
    const std::size_t n = consumed.size();
    std::size_t ends = 0;
    std::size_t pairs = rawAfterCr_ && consumed.front() == '\n' ? 1 : 0;
    for (std::size_t i = 0; i < n; ++i) {
        ends += static_cast<std::size_t>(consumed[i] == '\r') +
                static_cast<std::size_t>(consumed[i] == '\n');
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        pairs += static_cast<std::size_t>(consumed[i] == '\r') &
                 static_cast<std::size_t>(consumed[i + 1] == '\n');
    }
    rawLine_ += ends - pairs;
    const std::size_t last = consumed.find_last_of("\r\n");
    rawLineBytes_ = last == std::string_view::npos ? rawLineBytes_ + n : n - last - 1;
    rawAfterCr_ = consumed.back() == '\r';
}

bool Run::State::DecodeFault(std::string_view what, std::string_view consumedBefore,
                             unsigned char byte) {
    NoteRawPosition(consumedBefore);
    return Stop(rawLine_, "bytes that are " + std::string(what) + " (" + Hex(byte) + " at byte " +
                              std::to_string(rawLineBytes_ + 1) +
                              " of the line); save the list as CSV UTF-8");
}

bool Run::State::DecodeGb18030(std::string_view bytes, bool last) {
    std::string_view input = bytes;
    if (!carry_.empty()) {
        carry_.append(bytes);
        input = carry_;
    }
    decoded_.clear();
    const Gb18030Converter::Converted converted = gb18030_->Convert(input, last, decoded_);
    if (converted.invalid) {
        return DecodeFault("neither UTF-8 nor GB18030", input.substr(0, converted.consumed),
                           static_cast<unsigned char>(input[converted.consumed]));
    }
    NoteRawPosition(input.substr(0, converted.consumed));
    std::string rest(input.substr(converted.consumed));
    carry_ = std::move(rest);
    return TakeText(decoded_);
}

void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool Run::State::DecodeUtf16(std::string_view bytes, bool last) {
    std::string_view input = bytes;
    if (!carry_.empty()) {
        carry_.append(bytes);
        input = carry_;
    }
    const bool little = summary_.encoding == Encoding::Utf16Le;
    auto unit = [&](std::size_t at) {
        const auto a = static_cast<unsigned char>(input[at]);
        const auto b = static_cast<unsigned char>(input[at + 1]);
        return static_cast<std::uint32_t>(little ? a | (b << 8) : (a << 8) | b);
    };
    // The place of a later fault counts raw bytes, of which a line end is one unit: the bytes
    // of other units are never taken for line ends.
    auto advance = [this](std::size_t count) {
        if (count > 0) {
            rawLineBytes_ += count;
            rawAfterCr_ = false;
        }
    };
    auto lineEnd = [this](std::uint32_t code) {
        if (code == '\n' && rawAfterCr_) {
            rawAfterCr_ = false;  // the LF of a CR LF
            return;
        }
        ++rawLine_;
        rawLineBytes_ = 0;
        rawAfterCr_ = code == '\r';
    };
    decoded_.clear();
    std::size_t at = 0;
    std::size_t taken = 0;  // raw bytes whose place is counted
    while (at + 2 <= input.size()) {
        const std::uint32_t first = unit(at);
        std::uint32_t code = first;
        std::size_t length = 2;
        if (first >= 0xD800 && first <= 0xDBFF) {
            if (at + 4 > input.size()) {
                break;  // the pair's second half is yet to come
            }
            const std::uint32_t second = unit(at + 2);
            if (second < 0xDC00 || second > 0xDFFF) {
                advance(at - taken);
                return Stop(rawLine_, "bytes that are not UTF-16 (a lone surrogate at byte " +
                                          std::to_string(rawLineBytes_ + 1) +
                                          " of the line); save the list as CSV UTF-8");
            }
            code = 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
            length = 4;
        } else if (first >= 0xDC00 && first <= 0xDFFF) {
            advance(at - taken);
            return Stop(rawLine_, "bytes that are not UTF-16 (a lone surrogate at byte " +
                                      std::to_string(rawLineBytes_ + 1) +
                                      " of the line); save the list as CSV UTF-8");
        }
        AppendUtf8(decoded_, code);
        if (code == '\r' || code == '\n') {
            advance(at - taken);
            lineEnd(code);
            taken = at + length;
        }
        at += length;
    }
    if (at < input.size() && last) {
        advance(at - taken);
        return Stop(rawLine_, "the file ends within a UTF-16 character (at byte " +
                                  std::to_string(rawLineBytes_ + 1) + " of the line)");
    }
    advance(at - taken);
    std::string rest(input.substr(at));
    carry_ = std::move(rest);
    return TakeText(decoded_);
}

bool Run::State::Process() {
    if (!separatorTold_) {
        const std::optional<std::string_view> line = records_.FirstLine();
        if (!line) {
            return true;
        }
        const char separator = TellSeparator(*line);
        records_.SetSeparator(separator);
        out_.SetSeparator(separator);
        summary_.separator = separator == '\t' ? Separator::Tab : Separator::Comma;
        messageColumns_.emplace(separator);
        separatorTold_ = true;
    }
    if (!headerRead_) {
        if (!records_.Next()) {
            if (records_.fault()) {
                return Stop(records_.fault()->line, records_.fault()->message);
            }
            return true;
        }
        headerRead_ = true;
        if (!ReadHeader()) {
            return false;
        }
    }
    while (records_.Next()) {
        WriteRow();
        if (stopped_) {
            return false;
        }
        if (out_.failed()) {
            stopped_ = true;
            return false;
        }
    }
    if (records_.fault()) {
        return Stop(records_.fault()->line, records_.fault()->message);
    }
    return true;
}

bool Run::State::ReadHeader() {
    fieldOf_.fill(kNoField);
    lineEnd_ = records_.lineEnd().empty() ? "\n" : records_.lineEnd();
    previousLineEnd_ = records_.lineEnd();
    const std::size_t headerLine = records_.recordLine();
    bool semicolons = false;
    std::vector<std::string> asRead;
    std::optional<std::string> fault;
    std::string_view name;
    while (records_.NextField(name)) {
        const std::size_t index = fieldCount_++;
        semicolons = name.find(';') != std::string_view::npos;
        asRead.emplace_back(name);
        out_.Field(name);
        out_.Separator();
        const ColumnName column = ReadColumnName(name);
        if (column.kind == ColumnName::Kind::Other || fault) {
            continue;
        }
        if (column.kind == ColumnName::Kind::BadUnit) {
            fault = column.message;
            continue;
        }
        std::size_t& at = fieldOf_[Index(column.field->field)];
        if (at != kNoField) {
            fault = "the column " + std::string(column.field->name) +
                    " appears twice in the header (fields " + std::to_string(at + 1) + " and " +
                    std::to_string(index + 1) + ")";
            continue;
        }
        at = index;
        scaleOf_[Index(column.field->field)] = column.scale;
    }
    if (records_.fault()) {
        return Stop(records_.fault()->line, records_.fault()->message);
    }
    if (fault) {
        return Stop(headerLine, std::move(*fault));
    }
    for (std::size_t i = 0; i < kOutcomeColumns.size(); ++i) {
        out_.Raw(kOutcomeColumns[i]);
        out_.Separator();
    }
    if (options_.explain) {
        for (const std::string_view column : kWorkingColumns) {
            out_.Raw(column);
            out_.Separator();
        }
    }
    out_.Raw(kNotesColumn);
    out_.Raw(lineEnd_);

    if (fieldCount_ == 1 && semicolons) {
        return Stop(headerLine,
                    "the header is one field holding semicolons: this list separates its fields "
                    "with \";\", as spreadsheets do where the decimal mark is a comma; save it "
                    "as CSV with \",\" between fields and \".\" as the decimal mark");
    }
    std::string missing;
    std::string wouldMatch;
    std::size_t missingCount = 0;
    for (const FieldRecord& column : kFields) {
        if (fieldOf_[Index(column.field)] == kNoField) {
            missing += missingCount++ > 0 ? ", " : "";
            missing += column.name;
            wouldMatch += wouldMatch.empty() ? "" : "; ";
            wouldMatch += BaseNames(column) + " (" + AcceptedUnits(column) + ")";
        }
    }
    if (missingCount > 0) {
        constexpr std::size_t kMostShown = 12;
        std::string read;
        for (std::size_t i = 0; i < asRead.size() && i < kMostShown; ++i) {
            read += (i > 0 ? ", \"" : "\"") + Shown(asRead[i]) + "\"";
        }
        if (asRead.size() > kMostShown) {
            read += ", ...";
        }
        return Stop(
            headerLine,
            (missingCount == 1 ? "the header has no column " : "the header has no columns ") +
                missing + "; its fields as read, separated by " +
                (out_.separator() == '\t' ? "tabs" : "commas") + ": " + read +
                "; names that would match: " + wouldMatch + ", a unit in brackets or after / or _");
    }
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        inRowOrder_[i] = &kFields[i];
    }
    std::sort(inRowOrder_.begin(), inRowOrder_.end(),
              [&](const FieldRecord* a, const FieldRecord* b) {
                  return fieldOf_[Index(a->field)] < fieldOf_[Index(b->field)];
              });
    return true;
}

void Run::State::WriteFaultRow(std::size_t count) {
    ++summary_.faultyRows;
    std::string message = "this row has " + std::to_string(count) +
                          (count == 1 ? " field" : " fields") + ", the header has " +
                          std::to_string(fieldCount_);
    // A stray CR in a list of LF lines splits a row in two.
    if (lineEnd_ != "\r" && (records_.lineEnd() == "\r" || previousLineEnd_ == "\r")) {
        message +=
            " (a lone CR ends a line, here unlike the header's: a CR inside a field must be "
            "quoted)";
    } else if (count == 1 && out_.separator() == ',' &&
               records_.record().find('\t') != std::string_view::npos) {
        message += " (this row is separated by tabs, the header by commas)";
    } else if (count == 1 && out_.separator() == '\t' &&
               records_.record().find(',') != std::string_view::npos) {
        message += " (this row is separated by commas, the header by tabs)";
    }
    if (notices_) {
        notices_(NoticeKind::RowFault, {records_.recordLine(), message});
    }
    for (std::size_t i = count; i < fieldCount_; ++i) {
        out_.Separator();  // the fields it lacks, empty, so that its outcome stands in place
    }
    out_.Separator();
    out_.Raw("fault");
    out_.Separator();
    out_.Separator();
    out_.Field(message);
    for (std::size_t i = 0; i < 3 + (options_.explain ? kWorkingColumns.size() : 0) + 1; ++i) {
        out_.Separator();
    }
    out_.Raw(lineEnd_);
}

void Run::State::WriteRow() {
    ++summary_.rows;
    // A row without quotes is its fields written back: its bytes are copied whole.
    const std::string_view record = records_.record();
    const bool plain = record.find('"') == std::string_view::npos;
    if (plain) {
        out_.Raw(record);
    }
    std::array<std::string_view, 6> texts{};
    std::size_t count = 0;
    std::size_t nextInput = 0;
    std::string_view field;
    while (records_.NextField(field)) {
        if (!plain) {
            if (count > 0) {
                out_.Separator();
            }
            out_.Field(field);
        }
        if (nextInput < inRowOrder_.size()) {
            const Field next = inRowOrder_[nextInput]->field;
            if (fieldOf_[Index(next)] == count) {
                texts[Index(next)] = field;
                ++nextInput;
            }
        }
        ++count;
    }
    if (records_.fault()) {
        Stop(records_.fault()->line, records_.fault()->message);
        return;
    }
    const std::string_view rowLineEnd = records_.lineEnd();
    if (count != fieldCount_) {
        WriteFaultRow(count);
        previousLineEnd_ = rowLineEnd;
        return;
    }
    previousLineEnd_ = rowLineEnd;

    notes_.clear();
    for (const FieldRecord& column : kFields) {
        const std::size_t index = Index(column.field);
        const std::string_view text = texts[index];
        if (!text.empty() && !IsWhollyNumber(text)) {
            ++summary_.notedFields;
            std::string place = std::string(column.name) + " (field " +
                                std::to_string(fieldOf_[index] + 1) + "): \"" + Shown(text) +
                                "\" is not wholly a number" +
                                (HoldsInvisible(text) ? " (it holds an invisible character)" : "");
            if (options_.strict) {
                if (notices_) {
                    notices_(NoticeKind::StrictFault,
                             {records_.recordLine(),
                              place + " (it would be read as " + NumberRead(text) + ")"});
                }
            } else {
                if (notices_) {
                    notices_(NoticeKind::FieldNote,
                             {records_.recordLine(), place + ", read as " + NumberRead(text)});
                }
                AppendNote(notes_, ReadingNote(column, text));
            }
        }
        if (scaleOf_[index] == 3 && !text.empty()) {
            scaled_[index] = MetresToMillimetres(text);
            texts[index] = scaled_[index];
            AppendNote(notes_, std::string(column.name) + ": " + NumberRead(text) + " m read as " +
                                   scaled_[index] + " mm");
        }
    }
    if (options_.strict && summary_.notedFields > 0) {
        return;  // nothing is written: only the faults are wanted now
    }
    const InputTexts inputTexts = TextsOf(texts);
    const Calculation calculation = Calculate(inputTexts);
    const ConveyorInputs inputs = ReadInputs(inputTexts);
    out_.Separator();
    switch (calculation.kind) {
        case OutcomeKind::Result:
            out_.Raw("result");
            out_.Separator();
            out_.Separator();
            out_.Separator();
            out_.Raw(SingleToText(calculation.result.power));
            out_.Separator();
            out_.Raw(Int32ToText(calculation.result.torque));
            out_.Separator();
            out_.Raw(Int32ToText(calculation.result.force));
            break;
        case OutcomeKind::Missing:
        case OutcomeKind::Limit:
        case OutcomeKind::Error:
            out_.Raw(messageColumns_->For(calculation));
            out_.Separator();
            out_.Separator();
            out_.Separator();
            break;
    }
    if (options_.explain) {
        if (calculation.kind == OutcomeKind::Result) {
            working_.clear();
            explain::AppendColumns(working_, inputs, calculation, options_.digits);
            if (out_.separator() != ',') {
                std::replace(working_.begin(), working_.end(), ',', out_.separator());
            }
            out_.Raw(working_);
        } else {
            for (std::size_t i = 0; i < kWorkingColumns.size(); ++i) {
                out_.Separator();
            }
        }
    }
    AppendOutcomeNotes(notes_, inputTexts, inputs, calculation, options_.explain);
    out_.Separator();
    out_.Field(notes_);
    out_.Raw(lineEnd_);
}

Run::Run(const Options& options, Sink sink, Gb18030Converter* gb18030, NoticeHandler notices)
    : state_(std::make_unique<State>(options, std::move(sink), gb18030, std::move(notices))) {}

Run::~Run() = default;

bool Run::Feed(std::string_view bytes) {
    return state_->Feed(bytes, false);
}

bool Run::Finish() {
    return state_->Finish();
}

const std::optional<Report>& Run::fault() const {
    return state_->fault_;
}

bool Run::outputFailed() const {
    return state_->out_.failed();
}

Summary Run::summary() const {
    return state_->summary_;
}

std::vector<std::string> ConveyorNotes(const InputTexts& texts, const Calculation& calculation,
                                       bool rating) {
    std::vector<std::string> list;
    for (const FieldRecord& field : kFields) {
        std::string note = ReadingNote(field, texts.*field.text);
        if (!note.empty()) {
            list.push_back(std::move(note));
        }
    }
    // These notes hold no note separator of their own.
    std::string notes;
    AppendOutcomeNotes(notes, texts, ReadInputs(texts), calculation, rating);
    for (std::size_t start = 0; start < notes.size();) {
        const std::size_t end = notes.find(kNoteSeparator, start);
        list.push_back(notes.substr(start, end - start));
        start = end == std::string::npos ? notes.size() : end + kNoteSeparator.size();
    }
    return list;
}

}  // namespace korvel::plant
