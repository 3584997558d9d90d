// The plant-list core: a list of conveyors as a spreadsheet saves it in, the same list with
// each conveyor's outcome and notes out. It holds no file, stream or clock: a front end (the
// korvel-calc shell, the page, the Windows tool) feeds it the list's bytes as it reads them
// and takes the output's bytes through a sink, so every front end reads a list alike.
//
// What it reads:
// - UTF-8 with or without a byte-order mark, UTF-16 LE or BE with its mark, and GB18030 (a
//   superset of GBK) for a list whose first 64 KiB are not UTF-8, decoded by the core's own
//   table (plant/gb18030.h), so that every front end reads the same characters.
// - Fields separated by commas or by tabs, told from the header row; records ended by LF,
//   CR LF or a lone CR; fields quoted as spreadsheets quote them.
// - A header naming the six input columns (plant/columns.h), each once.
//
// Rows above the header (a title, a date: the header is the first of the first ten rows that
// names the six columns) are carried through as they are. A header that already holds
// Korvel's own columns (a list worked out before) has them left out of the input and
// written afresh in their place, so that a list run again comes out as it did the first
// time; only some of them, or out of order, is a fault.
//
// What it writes: every input row once, in order, with its fields as given, followed by
// outcome, rule, message, power_kw, torque_nm and force_n (and with explain the four
// working columns), and last the row's notes (warnings first, info with explain or
// allNotes); in the input's separator and line ending,
// UTF-8, with a byte-order mark whenever the input was not plain UTF-8. A row that cannot be
// computed (another number of fields than the header's) gets the outcome "fault" and its
// reason. A fault that makes the rest of the list unreadable stops the run: the front end
// then throws away whatever the sink was given.
//
// Memory: a small constant plus the longest row, whatever the list's length.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/calculation.h"
#include "calc/inputs.h"
#include "plant/explain.h"

namespace korvel::plant {

// A place in the list and what is said about it. `line` counts line ends from 1, whichever
// of LF, CR LF and lone CR they are; 0 when it has no line (a failed write).
struct Report {
    std::size_t line = 0;
    std::string message;
};

struct Options {
    // Every field noted as read only in part is a fault: the whole list is read, each such
    // field reported, and nothing is written.
    bool strict = false;
    // Append moving_mass_kg_m, length_coefficient, drum_speed_rpm and motor_rating_kw.
    bool explain = false;
    // Show the info notes after the warnings in the notes column (explain shows them too).
    bool allNotes = false;
    Digits digits = Digits::Engineering;  // how the working columns are written
};

// The output's bytes, in order. Returns false when they could not be written; the run then
// stops and `Run::outputFailed()` says so (the front end knows why: errno, a full quota).
using Sink = std::function<bool(std::string_view bytes)>;

// What a run tells as it goes, one report at a time, for standard error or a status line.
enum class NoticeKind {
    FieldNote,    // a field read only in part: "speed (field 3): "1,6" is not wholly ..."
    StrictFault,  // the same under strict: the run will write nothing
    RowFault,     // a row that could not be computed; the output carries it as "fault"
    Encoding,     // the list is read as GB18030, and why: said once, before any row
};
using NoticeHandler = std::function<void(NoticeKind kind, const Report& report)>;

enum class Encoding { Utf8, Utf8WithMark, Utf16Le, Utf16Be, Gb18030 };
enum class Separator { Comma, Tab };

// Where a run stands after its list, for the front end's closing words and exit status.
struct Summary {
    Encoding encoding = Encoding::Utf8;
    Separator separator = Separator::Comma;
    std::size_t rows = 0;         // below the header
    std::size_t faultyRows = 0;   // outcome "fault": not computed
    std::size_t notedFields = 0;  // read only in part (strict: refused)
    // The rows by outcome: a result, a limit rule's message, an error message (zero speed,
    // numbers out of range), an empty field.
    std::size_t results = 0;
    std::size_t limits = 0;
    std::size_t errors = 0;
    std::size_t incomplete = 0;
    std::size_t rowsWithWarnings = 0;
    std::size_t warnings = 0;  // notes of each level, the info notes whether shown or not
    std::size_t infos = 0;
    std::size_t titleRows = 0;     // above the header, carried through
    bool replacedColumns = false;  // the list held Korvel's own columns, written afresh
};

// The closing line of a run, in Chinese and then in English: "41 行：35 行有结果，... / 41
// rows: 35 results, 3 limit messages, ..., 3 rows with warnings (4 warnings, 37 info notes)".
std::string SummaryLine(const Summary& summary);

class Run {
  public:
    // The sink and the handler must outlive the run.
    Run(const Options& options, Sink sink, NoticeHandler notices);
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // The next bytes of the list, any number. False once the run has stopped.
    bool Feed(std::string_view bytes);
    // The end of the list: the last row is computed and all output handed to the sink. True
    // when the output is complete and may be kept.
    bool Finish();

    // Why the run stopped, when the list did: with its line ("no header row: the file is
    // empty", "a quoted field is never closed", strict's closing count). Empty when the
    // sink failed or all is well.
    const std::optional<Report>& fault() const;
    // The sink refused bytes.
    bool outputFailed() const;
    Summary summary() const;

  private:
    class State;
    std::unique_ptr<State> state_;
};

// The notes on one conveyor given as the window takes it (texts in the window's units), as
// single-conveyor mode prints them, each after its level's label, the warnings first: fields
// read only in part or holding invisible characters, implausible sizes and figures; with
// `withInfo` the info notes too, and with `rating` why no standard motor output is named.
// `calculation` is Calculate(texts).
std::vector<std::string> ConveyorNotes(const InputTexts& texts, const Calculation& calculation,
                                       bool rating, bool withInfo);

}  // namespace korvel::plant
