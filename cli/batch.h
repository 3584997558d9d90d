// The batch calculation of korvel-calc: a plant list in CSV in, the same list with each
// conveyor's outcome appended out. No file or console access here: the caller hands in the
// whole input and a place for the output, so tests and the fuzz harness drive it directly.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace korvel::batch {

// Why a run produced no output rows, or stopped writing them.
struct BatchError {
    std::string file;      // as the user named it ("<stdin>" for standard input)
    std::size_t line = 0;  // from 1; 0 when the fault has no line (an unreadable file)
    std::string message;
};

// "file:line: message", or "file: message" when there is no line.
std::string Describe(const BatchError& error);

// Where the output goes. The batch hands it large blocks, never one row at a time.
class OutputSink {
  public:
    virtual ~OutputSink() = default;
    // Takes all of `bytes`; false when they could not be written.
    virtual bool Write(std::string_view bytes) = 0;
    // Why the last Write failed, such as "No space left on device".
    virtual std::string FailureReason() const = 0;
    // The name of the output in error reports, such as "<stdout>".
    virtual std::string Name() const = 0;
};

struct CsvOptions {
    // Append the working's columns (cli/explain.h) after the outcome's.
    bool explain = false;
};

// Checks the whole input first, and writes nothing unless every row is well-formed: the
// header names each of width, speed, diameter, length, capacity and lift exactly once, by
// that name, by its name with the unit (width_mm) or by the window's caption (带宽)
// (blanks around a name and letter case do not matter), every row has the header's number
// of fields, every quote is closed, and every byte belongs to UTF-8. Then writes every
// input column as given, followed by outcome, rule, message, power_kw, torque_nm and
// force_n, one output row per input row.
//
// The output keeps the input's byte-order mark and its line ending (that of the header
// row). Returns the first fault of the input, or a failed write; nothing on success.
std::optional<BatchError> RunCsv(std::string_view input, std::string_view fileName,
                                 OutputSink& sink, const CsvOptions& options = {});

// The same, appending the output to a string.
std::optional<BatchError> RunCsv(std::string_view input, std::string_view fileName,
                                 std::string& out, const CsvOptions& options = {});

// The same, writing the output to a stream.
std::optional<BatchError> RunCsv(std::string_view input, std::string_view fileName,
                                 std::ostream& out);

}  // namespace korvel::batch
