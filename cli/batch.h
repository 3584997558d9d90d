// korvel-calc's plant-list run: the plant-list core (plant/plant_list.h) between file
// descriptors. A list is CSV or a workbook's sheet (told by its first bytes: plant/xlsx_read.h,
// the file read where the reader asks, through a temporary file when it comes by a pipe), and
// is written as CSV or as a workbook (plant/xlsx_write.h), with zlib for the zip entries. It reads
// the list from a descriptor the caller opens and writes the output either to a descriptor
// (standard output: through a temporary file of the user's own, copied once the whole list has
// proved good) or to a named file (a regular file through a new file beside it, renamed over it
// only when complete; a FIFO or a device as standard output is), so that a faulty list, a full
// disk or a fault never leaves a partial output. Faults come back as values, so tests and the
// fuzz harness drive it as the program does.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "plant/plant_list.h"

namespace korvel::cli {

// Why a run produced no output, or a note on one field or row.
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
    // The run closes it once the whole list is read (a file opened for the run alone): a list
    // updated in place (-o naming it) is then no longer open when the new file takes its
    // place, which Windows requires.
    bool closeWhenRead = false;
};

// Where the output goes: a named file (`path`), else the open descriptor of `stream`.
struct Destination {
    Stream stream;
    std::string path;
};

// What concerns workbooks: the sheet to read of a workbook (empty: the first), and whether the
// output is one.
struct WorkbookChoice {
    std::string sheet;
    bool write = false;
};

using Options = plant::Options;

// Told of each field read only in part, each field refused under strict, each row that could
// not be computed, as the run meets them.
using NoticeHandler = std::function<void(plant::NoticeKind kind, const BatchError& notice)>;

struct Outcome {
    std::optional<BatchError> error;  // nothing was written
    plant::Summary summary;
    bool fromWorkbook = false;  // the list was a workbook's sheet
    std::string sheet;          // its name
};

Outcome RunCsv(const Stream& input, const Destination& output, const Options& options,
               const NoticeHandler& notice, const WorkbookChoice& workbooks = {});

// A list dropped on korvel-calc.exe in Explorer is worked out into a file beside it, named
// after it: "<name>-korvel.xlsx" for a workbook, "<name>-korvel.csv" for CSV, its extension
// (if any) left out. Never the list's own name: what follows the stem begins with '-' where
// the list's extension begins with '.'.
std::string DroppedOutput(const std::string& list, bool workbook);

// Whether the run reads the file `path` as a workbook, told by its first bytes as RunCsv tells
// it (a zip; or an OLE compound file, which the run then refuses as an encrypted workbook or an
// old .xls), whatever its name. False for a file that cannot be read: the run says why.
bool ReadsAsWorkbook(const std::string& path);

// Writes all of `bytes` to `fd`, again after a signal; the errno of a failure, or 0. Each
// platform's file of cli/io.h defines it.
int WriteAll(int fd, std::string_view bytes);

}  // namespace korvel::cli
