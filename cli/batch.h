// The batch calculation of korvel-calc: a plant list in CSV in, the same list with each
// conveyor's outcome appended out. It reads and writes file descriptors that the caller
// opens, and reports faults as values, so tests and the fuzz harness drive it as the
// program does.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace korvel::batch {

// Why a run produced no output, or a note on one field of a row.
struct BatchError {
    std::string file;      // as the user named it ("<stdin>" for standard input)
    std::size_t line = 0;  // from 1; 0 when the fault has no line (an unreadable file)
    std::string message;
};

// "file:line: message", or "file: message" when there is no line.
std::string Describe(const BatchError& error);

// An open file descriptor and its name in messages, such as "<stdout>".
struct Stream {
    int fd = -1;
    std::string name;
};

struct Options {
    // A number field whose text is not wholly a number is a fault, not a note.
    bool strict = false;
};

// Told of each input field whose text is not wholly a number (blanks around it aside), such
// as "1,6" or "50,000" from a spreadsheet that writes a decimal comma: the calculation reads
// the number it begins with, as the window does, and the note says which.
using NoteHandler = std::function<void(const BatchError& note)>;

// Reads the plant list from `input` and checks and computes it row by row: the header names
// each of width, speed, diameter, length, capacity and lift exactly once (blanks around a
// name and letter case do not matter), every row has the header's number of fields, every
// quote is closed, and every byte belongs to UTF-8. Each row is written, with every input
// column as given followed by outcome, rule, message, power_kw, torque_nm and force_n, to a
// temporary file of the user's own (in TMPDIR, else /tmp) that no other name reaches and
// that is gone when the program ends; only once the whole input has proved good is that
// copied to `output`. So a faulty list writes nothing, and memory stays within a small
// constant plus the longest row, whatever the input's length.
//
// The output keeps the input's byte-order mark and its line ending (that of the header
// row). Returns the first fault of the input, or a failed read or write; nothing on
// success.
std::optional<BatchError> RunCsv(const Stream& input, const Stream& output, const Options& options,
                                 const NoteHandler& note);

}  // namespace korvel::batch
