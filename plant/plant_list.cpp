#include "plant/plant_list.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <utility>

#include "calc/fields.h"
#include "calc/numbers.h"
#include "calc/working.h"
#include "plant/csv_writer.h"
#include "plant/decoder.h"
#include "plant/explain.h"
#include "plant/header.h"
#include "plant/notes.h"
#include "plant/records.h"

namespace korvel::plant {
namespace {

// Rows looked at for the header: a title and a date or two may stand above it.
constexpr std::size_t kHeaderSearchRows = 10;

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

}  // namespace

class Run::State {
  public:
    State(const Options& options, Sink sink, NoticeHandler notices)
        : options_(options),
          sink_(std::move(sink)),
          notices_(std::move(notices)),
          out_(sink_),
          decoder_(records_) {}

    bool Feed(std::string_view bytes, bool last);
    bool Finish();

    Options options_;
    Sink sink_;
    NoticeHandler notices_;
    CsvWriter out_;
    Records records_;
    Decoder decoder_;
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
    bool Process();
    bool TellSeparatorOnce();
    bool FindHeader();
    bool TakeHeader(std::vector<std::string> names, std::size_t line);
    void WriteRow();
    void WriteReplacingRow();
    void ReadNotes(std::array<std::string_view, 6>& texts);
    void WriteOutcome(const std::array<std::string_view, 6>& texts);
    void WriteFaultRow(std::size_t count, std::size_t written, bool extras);
    bool showInfo() const { return options_.explain || options_.allNotes; }

    bool markWritten_ = false;

    // The header, and the rows above it (their bytes as read).
    bool separatorTold_ = false;
    bool headerRead_ = false;
    Header header_;
    std::size_t fieldCount_ = 0;
    std::string_view lineEnd_;
    std::optional<MessageColumns> messageColumns_;
    std::string_view previousLineEnd_;
    std::vector<std::string> titles_;
    std::vector<std::string> firstNames_;
    std::size_t firstLine_ = 0;

    // One row's working texts.
    std::string extras_;  // the fields beyond the header's, as written out
    std::array<std::string, 6> scaled_;
    std::vector<std::string_view> fields_;
    RowNotes notes_;
    std::string cell_;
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
    if (!decoder_.Feed(bytes, last)) {
        fault_ = decoder_.fault();
        stopped_ = true;
        return false;
    }
    if (!decoder_.decided()) {
        return true;
    }
    if (!markWritten_) {
        markWritten_ = true;
        summary_.encoding = decoder_.encoding();
        // Any list that was not plain UTF-8 gets a mark, so that a spreadsheet knows.
        if (summary_.encoding != Encoding::Utf8) {
            out_.Raw("\xEF\xBB\xBF");
        }
        if (decoder_.choice() && notices_) {
            notices_(NoticeKind::Encoding, *decoder_.choice());
        }
    }
    if (last) {
        records_.End();
    }
    return Process();
}

// The separator, from the first line that names the six columns with it among the first
// rows, else from the first line; false while the lines to tell it from are still to come.
bool Run::State::TellSeparatorOnce() {
    bool complete = false;
    const std::vector<std::string_view> lines = records_.FirstLines(kHeaderSearchRows, complete);
    std::optional<char> separator;
    for (const std::string_view line : lines) {
        if ((separator = HeaderSeparator(line))) {
            break;
        }
    }
    if (!separator) {
        if (!complete) {
            return false;
        }
        separator = TellSeparator(lines.empty() ? std::string_view() : lines.front());
    }
    records_.SetSeparator(*separator);
    out_.SetSeparator(*separator);
    summary_.separator = *separator == '\t' ? Separator::Tab : Separator::Comma;
    messageColumns_.emplace(*separator);
    separatorTold_ = true;
    return true;
}

// The header: the first of the first rows that names the six columns, the rows above it
// kept as titles. When none of them does, the first row is the header, and its fault says
// what it lacks.
bool Run::State::FindHeader() {
    while (!headerRead_) {
        if (!records_.Next()) {
            if (records_.fault()) {
                return Stop(records_.fault()->line, records_.fault()->message);
            }
            if (records_.ended() && !titles_.empty()) {
                return TakeHeader(std::move(firstNames_), firstLine_);
            }
            return true;
        }
        // The record's bytes before its fields are read (reading takes quotes off in place).
        std::string bytes(records_.record());
        std::vector<std::string> names;
        std::string_view name;
        while (records_.NextField(name)) {
            names.emplace_back(name);
        }
        if (records_.fault()) {
            return Stop(records_.fault()->line, records_.fault()->message);
        }
        if (NamesEveryInput(names)) {
            return TakeHeader(std::move(names), records_.recordLine());
        }
        if (titles_.empty()) {
            firstNames_ = names;
            firstLine_ = records_.recordLine();
        }
        titles_.push_back(std::move(bytes));
        if (titles_.size() == kHeaderSearchRows) {
            return TakeHeader(std::move(firstNames_), firstLine_);
        }
    }
    return true;
}

bool Run::State::Process() {
    if (!separatorTold_ && !TellSeparatorOnce()) {
        return true;
    }
    if (!headerRead_ && (!FindHeader() || !headerRead_)) {
        return !stopped_;
    }
    while (records_.Next()) {
        if (header_.korvelSize > 0) {
            WriteReplacingRow();
        } else {
            WriteRow();
        }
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

// Reads the header and writes it, after the titles above it, with the columns Korvel adds.
bool Run::State::TakeHeader(std::vector<std::string> names, std::size_t line) {
    headerRead_ = true;
    lineEnd_ = records_.lineEnd().empty() ? "\n" : records_.lineEnd();
    previousLineEnd_ = records_.lineEnd();
    if (std::optional<Report> fault =
            ReadHeader(std::move(names), line, out_.separator(), header_)) {
        return Stop(fault->line, std::move(fault->message));
    }
    fieldCount_ = header_.names.size();
    summary_.titleRows = titles_.size();
    summary_.replacedColumns = header_.korvelSize > 0;
    for (const std::string& title : titles_) {
        out_.Raw(title);
        out_.Raw(lineEnd_);
    }
    titles_.clear();
    titles_.shrink_to_fit();
    for (std::size_t i = 0; i < header_.korvelAt; ++i) {
        out_.Field(header_.names[i]);
        out_.Separator();
    }
    for (const std::string_view column : kOutcomeColumns) {
        out_.Raw(column);
        out_.Separator();
    }
    if (options_.explain) {
        for (const std::string_view column : kWorkingColumns) {
            out_.Raw(column);
            out_.Separator();
        }
    }
    out_.Raw(kNotesColumn);
    for (std::size_t i = header_.korvelAt; i < fieldCount_; ++i) {
        if (!header_.korvels[i]) {
            out_.Separator();
            out_.Field(header_.names[i]);
        }
    }
    out_.Raw(lineEnd_);
    return true;
}

// `count` fields of the row are its own, `written` of them already out, and with `extras` the
// fields beyond the header's wait in extras_; the header has `fieldCount_ - korvelSize` of
// its own.
void Run::State::WriteFaultRow(std::size_t count, std::size_t written, bool extras) {
    ++summary_.faultyRows;
    const std::size_t own = fieldCount_ - header_.korvelSize;
    std::string message = "this row has " + std::to_string(count) +
                          (count == 1 ? " field" : " fields") + ", the header has " +
                          std::to_string(own);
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
    } else if (extras && count > own) {
        message += " (the fields beyond the header's follow the notes column)";
    }
    if (notices_) {
        notices_(NoticeKind::RowFault, {records_.recordLine(), message});
    }
    // The fields it lacks, empty, so that its outcome stands in place.
    for (std::size_t i = written; i < header_.korvelAt; ++i) {
        out_.Separator();
    }
    out_.Separator();
    out_.Raw("fault");
    out_.Separator();
    out_.Separator();
    out_.Field(message);
    for (std::size_t i = 0; i < 3 + (options_.explain ? kWorkingColumns.size() : 0) + 1; ++i) {
        out_.Separator();
    }
    if (extras) {
        out_.Separator();
        out_.Raw(extras_);
    }
    out_.Raw(lineEnd_);
}

// The notes on a row's fields, and its metres made millimetres in `texts`.
void Run::State::ReadNotes(std::array<std::string_view, 6>& texts) {
    notes_.Clear();
    for (const FieldRecord& column : kFields) {
        const std::size_t index = Index(column.field);
        const std::string_view text = texts[index];
        if (!text.empty() && !IsWhollyNumber(text)) {
            ++summary_.notedFields;
            std::string place = std::string(column.name) + " (field " +
                                std::to_string(header_.fieldOf[index] + 1) + "): \"" + Shown(text) +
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
                AddReadingNote(notes_, column, text);
            }
        }
        if (header_.scaleOf[index] == 3 && !text.empty()) {
            scaled_[index] = MetresToMillimetres(text);
            texts[index] = scaled_[index];
            AddMetresNote(notes_, column, text, scaled_[index]);
        }
    }
}

// The columns Korvel writes for a row that has its fields, from the separator before the
// outcome to the notes.
void Run::State::WriteOutcome(const std::array<std::string_view, 6>& texts) {
    const InputTexts inputTexts = TextsOf(texts);
    const Calculation calculation = Calculate(inputTexts);
    const ConveyorInputs inputs = ReadInputs(inputTexts);
    out_.Separator();
    switch (calculation.kind) {
        case OutcomeKind::Result:
            ++summary_.results;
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
            ++(calculation.kind == OutcomeKind::Missing ? summary_.incomplete
               : calculation.kind == OutcomeKind::Limit ? summary_.limits
                                                        : summary_.errors);
            out_.Raw(messageColumns_->For(calculation));
            out_.Separator();
            out_.Separator();
            out_.Separator();
            break;
    }
    if (options_.explain) {
        if (calculation.kind == OutcomeKind::Result) {
            working_.clear();
            AppendColumns(working_, inputs, calculation, options_.digits);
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
    AddOutcomeNotes(notes_, inputTexts, inputs, calculation, options_.explain);
    summary_.warnings += notes_.warnings();
    summary_.infos += notes_.infos();
    summary_.rowsWithWarnings += notes_.warnings() > 0 ? 1U : 0U;
    cell_.clear();
    notes_.AppendCell(cell_, showInfo());
    out_.Separator();
    out_.Field(cell_);
}

void Run::State::WriteRow() {
    ++summary_.rows;
    // A row without quotes is its fields written back: its bytes are copied whole, once its
    // fields are counted. Fields beyond the header's are kept apart, to follow Korvel's
    // columns: they never stand where the outcome belongs.
    const std::string_view record = records_.record();
    const bool plain = record.find('"') == std::string_view::npos;
    std::size_t keptBytes = record.size();  // of a plain record, the header's fields
    extras_.clear();
    std::array<std::string_view, 6> texts{};
    std::size_t count = 0;
    std::size_t nextInput = 0;
    std::string_view field;
    while (records_.NextField(field)) {
        if (count >= fieldCount_) {
            if (plain) {
                keptBytes =
                    std::min(keptBytes, static_cast<std::size_t>(field.data() - record.data() - 1));
            } else {
                if (count > fieldCount_) {
                    extras_ += out_.separator();
                }
                extras_ += out_.Quoted(field);
            }
        } else if (!plain) {
            if (count > 0) {
                out_.Separator();
            }
            out_.Field(field);
        }
        if (nextInput < header_.inRowOrder.size()) {
            const Field next = header_.inRowOrder[nextInput]->field;
            if (header_.fieldOf[Index(next)] == count) {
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
    if (plain) {
        out_.Raw(record.substr(0, keptBytes));
        if (count > fieldCount_) {
            extras_ = record.substr(keptBytes + 1);
        }
    }
    const std::string_view rowLineEnd = records_.lineEnd();
    if (count != fieldCount_) {
        WriteFaultRow(count, count, count > fieldCount_);
        previousLineEnd_ = rowLineEnd;
        return;
    }
    previousLineEnd_ = rowLineEnd;
    ReadNotes(texts);
    if (options_.strict && summary_.notedFields > 0) {
        return;  // nothing is written: only the faults are wanted now
    }
    WriteOutcome(texts);
    out_.Raw(lineEnd_);
}

namespace {

// The number of fields that Korvel's fault message of an earlier run gave a row ("this row
// has 5 fields, ..."); none for any other text.
std::optional<std::size_t> FaultFieldCount(std::string_view message) {
    constexpr std::string_view kStart = "this row has ";
    if (!message.starts_with(kStart)) {
        return std::nullopt;
    }
    message.remove_prefix(kStart.size());
    std::size_t count = 0;
    const auto [end, error] =
        std::from_chars(message.data(), message.data() + message.size(), count);
    if (error != std::errc{} || end == message.data() ||
        !std::string_view(end).starts_with(" field")) {
        return std::nullopt;
    }
    return count;
}

}  // namespace

// A row of a list that holds Korvel's columns from an earlier run: those fields are left
// out and written afresh in their place. A row that was a fault then is one again while its
// fields are as that run left them, so that a list run again comes out the same.
void Run::State::WriteReplacingRow() {
    ++summary_.rows;
    fields_.clear();
    std::string_view field;
    while (records_.NextField(field)) {
        fields_.push_back(field);
    }
    if (records_.fault()) {
        Stop(records_.fault()->line, records_.fault()->message);
        return;
    }
    const std::string_view rowLineEnd = records_.lineEnd();
    const std::size_t at = header_.korvelAt;
    const std::size_t count = fields_.size();
    auto korvels = [&](std::size_t i) { return i < fieldCount_ && header_.korvels[i]; };
    // The row's own fields from `from` on, Korvel's left out, each after a separator.
    auto ownAfter = [&](std::size_t from) {
        std::string text;
        for (std::size_t i = from; i < count; ++i) {
            if (!korvels(i)) {
                text += out_.separator();
                text += out_.Quoted(fields_[i]);
            }
        }
        return text;
    };
    auto writeFields = [&](std::size_t to) {
        for (std::size_t i = 0; i < to; ++i) {
            if (i > 0) {
                out_.Separator();
            }
            out_.Field(fields_[i]);
        }
    };
    // A fault: `own` fields of its own, the first `kept` of them before Korvel's columns,
    // and after them those from `rest` on.
    auto writeFault = [&](std::size_t own, std::size_t kept, std::size_t rest) {
        writeFields(kept);
        extras_ = ownAfter(rest);
        const bool extras = !extras_.empty();
        if (extras) {
            extras_.erase(0, 1);  // its first separator: WriteFaultRow writes it
        }
        WriteFaultRow(own, kept, extras);
        previousLineEnd_ = rowLineEnd;
    };
    if (count != fieldCount_) {
        // Korvel's columns stand where the header has them as far as the row reaches (the
        // earlier run put them there, and the fields beyond the header's after them).
        std::size_t own = count;
        for (std::size_t i = 0; i < count; ++i) {
            own -= korvels(i) ? 1U : 0U;
        }
        writeFault(own, std::min(count, at), std::min(count, at));
        return;
    }
    if (fields_[at] == "fault") {
        // Too short a row of the earlier run, made up with empty fields, as long as they are.
        const std::optional<std::size_t> own = FaultFieldCount(fields_[at + 2]);
        if (own && *own < at &&
            std::all_of(fields_.begin() + static_cast<std::ptrdiff_t>(*own),
                        fields_.begin() + static_cast<std::ptrdiff_t>(at),
                        [](std::string_view text) { return text.empty(); })) {
            writeFault(*own, *own, at);
            return;
        }
    }
    previousLineEnd_ = rowLineEnd;
    std::array<std::string_view, 6> texts{};
    for (const FieldRecord& column : kFields) {
        texts[Index(column.field)] = fields_[header_.fieldOf[Index(column.field)]];
    }
    ReadNotes(texts);
    if (options_.strict && summary_.notedFields > 0) {
        return;
    }
    writeFields(at);
    WriteOutcome(texts);
    out_.Raw(ownAfter(at));
    out_.Raw(lineEnd_);
}

Run::Run(const Options& options, Sink sink, NoticeHandler notices)
    : state_(std::make_unique<State>(options, std::move(sink), std::move(notices))) {}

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
                                       bool rating, bool withInfo) {
    RowNotes notes;
    for (const FieldRecord& field : kFields) {
        AddReadingNote(notes, field, texts.*field.text);
    }
    AddOutcomeNotes(notes, texts, ReadInputs(texts), calculation, rating);
    return notes.Lines(withInfo || rating);
}

std::string SummaryLine(const Summary& s) {
    auto n = [](std::size_t count) { return std::to_string(count); };
    auto plural = [](std::size_t count, std::string_view one, std::string_view many) {
        return std::to_string(count) + " " + std::string(count == 1 ? one : many);
    };
    return n(s.rows) + " 行：" + n(s.results) + " 行有结果，" + n(s.limits) + " 行超出限制，" +
           n(s.errors) + " 行报错，" + n(s.incomplete) + " 行参数不全，" + n(s.faultyRows) +
           " 行无法计算；" + n(s.rowsWithWarnings) + " 行有警告（警告 " + n(s.warnings) +
           " 条，提示 " + n(s.infos) + " 条） / " + plural(s.rows, "row", "rows") + ": " +
           plural(s.results, "result", "results") + ", " +
           plural(s.limits, "limit message", "limit messages") + ", " +
           plural(s.errors, "error message", "error messages") + ", " + n(s.incomplete) +
           " incomplete, " + plural(s.faultyRows, "fault", "faults") + "; " +
           plural(s.rowsWithWarnings, "row", "rows") + " with warnings (" +
           plural(s.warnings, "warning", "warnings") + ", " +
           plural(s.infos, "info note", "info notes") + ")";
}

}  // namespace korvel::plant
