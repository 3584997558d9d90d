#include "plant/plant_list.h"

#include <algorithm>
#include <array>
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

// The columns appended to every row, after the input's own, and the last one.
constexpr std::array<std::string_view, 6> kOutcomeColumns = {"outcome",  "rule",      "message",
                                                             "power_kw", "torque_nm", "force_n"};
constexpr std::array<std::string_view, 4> kWorkingColumns = {
    "moving_mass_kg_m", "length_coefficient", "drum_speed_rpm", "motor_rating_kw"};
constexpr std::string_view kNotesColumn = "notes";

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
    bool TakeHeader();
    void WriteRow();
    void WriteFaultRow(std::size_t count);

    bool markWritten_ = false;

    // The header.
    bool separatorTold_ = false;
    bool headerRead_ = false;
    Header header_;
    std::size_t fieldCount_ = 0;
    std::string_view lineEnd_;
    std::optional<MessageColumns> messageColumns_;
    std::string_view previousLineEnd_;

    // One row's working texts.
    std::string extras_;  // the fields beyond the header's, as written out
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
        if (!TakeHeader()) {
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

// Reads the header and writes it with the columns Korvel adds.
bool Run::State::TakeHeader() {
    lineEnd_ = records_.lineEnd().empty() ? "\n" : records_.lineEnd();
    previousLineEnd_ = records_.lineEnd();
    if (std::optional<Report> fault = ReadHeader(records_, out_.separator(), header_)) {
        return Stop(fault->line, std::move(fault->message));
    }
    fieldCount_ = header_.names.size();
    for (const std::string& name : header_.names) {
        out_.Field(name);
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
    out_.Raw(lineEnd_);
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
    } else if (count > fieldCount_) {
        message += " (the fields beyond the header's follow the notes column)";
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
    if (count > fieldCount_) {
        out_.Separator();
        out_.Raw(extras_);
    }
    out_.Raw(lineEnd_);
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
                AppendNote(notes_, ReadingNote(column, text));
            }
        }
        if (header_.scaleOf[index] == 3 && !text.empty()) {
            scaled_[index] = MetresToMillimetres(text);
            texts[index] = scaled_[index];
            AppendNote(notes_, std::string(column.name) + ": " + NumberRead(text) + " m read as " +
                                   Shown(scaled_[index]) + " mm");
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
    AppendOutcomeNotes(notes_, inputTexts, inputs, calculation, options_.explain);
    out_.Separator();
    out_.Field(notes_);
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
