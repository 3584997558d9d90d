// A workbook (.xlsx) read as the list it holds: one worksheet's cells as a spreadsheet shows
// them, handed on as CSV text (UTF-8, commas, fields quoted where they must be), row for row,
// so that the plant list's run reads a workbook exactly as it reads the CSV a spreadsheet
// saves from it.
//
// Cells: shared strings, inline strings (rich-text runs joined, phonetic runs left out),
// numbers in their shortest round-trip form ("1.6", never "1.6000000000000001" or "1e+05"),
// booleans as TRUE and FALSE, error values as shown ("#DIV/0!"), formulas by their cached
// value (a formula without one is an empty cell and a notice), a number in a date format as
// ISO 8601 text. Rows and cells are placed where their references put them: a row the sheet
// leaves out is a line of empty fields (so a line of the CSV is a row of the sheet), a cell it
// leaves out an empty field; every row has at least the columns of the sheet's dimension and
// of its first ten rows, as a spreadsheet's CSV has.
//
// The reader does no I/O and inflates nothing: it asks the front end for the bytes it needs
// (Request::Read) and for an entry's inflated data (Request::Entry), in turn, so that a front
// end whose inflater answers later (the page's DecompressionStream) drives it as well as one
// that answers at once (ReadWorkbook). Memory: the shared strings, one row, one piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plant/plant_list.h"
#include "plant/zip.h"

namespace korvel::plant {

// What a file's first bytes say it is.
enum class FileKind {
    Text,      // a list in CSV, or anything else that is no workbook
    Zip,       // a zip archive: a workbook when it holds xl/workbook.xml
    Compound,  // an OLE compound file: an old .xls, or a workbook encrypted with a password
};
// From the first 8 bytes (fewer when the file is shorter).
FileKind KindOf(std::string_view start);

// A worksheet of a workbook, as its workbook lists it.
struct Worksheet {
    std::string name;
    bool hidden = false;  // hidden (or very hidden) in the spreadsheet
};

class WorkbookReader {
  public:
    // `sheet`: the name of the sheet to read, empty for the first worksheet. `out` takes the
    // CSV text (false from it stops the reading); `notices` is told of cells it should know
    // of (a formula without a value), `line` being the sheet's row.
    WorkbookReader(std::uint64_t fileSize, std::string sheet,
                   std::function<bool(std::string_view csv)> out, NoticeHandler notices);
    ~WorkbookReader();
    WorkbookReader(const WorkbookReader&) = delete;
    WorkbookReader& operator=(const WorkbookReader&) = delete;

    struct Request {
        enum class Kind { Read, Entry, Done, Fault };
        Kind kind = Kind::Done;
        std::uint64_t offset = 0;  // Read and Entry: where the bytes begin
        std::uint64_t size = 0;    // Read: how many; Entry: the compressed size
        bool deflated = false;     // Entry: inflate the bytes (else they are stored)
    };
    // What the reader needs next.
    Request Next();
    // Read: the bytes asked for (fewer when the file ended before). Entry: the next piece of
    // the entry's inflated data.
    void Give(std::string_view bytes);
    // Entry: all its data has been given.
    void EndEntry();
    // Entry: the front end's inflater found the data damaged.
    void Damaged(std::string_view why);

    // Why the reading stopped (Next() said Fault): "damaged workbook: ...", "no sheet named
    // ...", "a workbook protected by a password ...". Its line is the sheet's row, or 0.
    const std::optional<Report>& fault() const;
    // The sheet read (once it is known).
    const std::string& sheetName() const;
    // The workbook's worksheets in its order, hidden ones too, each of which `sheet` may name
    // (once the workbook's list of them has been read; empty before, or when it could not be).
    const std::vector<Worksheet>& worksheets() const;

  private:
    class State;
    std::unique_ptr<State> state_;
};

// A workbook read with a front end that answers at once: `readAt` fills `bytes` with up to
// `size` bytes from `offset` (false when the file cannot be read: `why` is errno's text or the
// like, reported as the fault). True when the whole sheet was handed out.
bool ReadWorkbook(WorkbookReader& reader,
                  const std::function<bool(std::uint64_t offset, std::size_t size,
                                           std::string& bytes, std::string& why)>& readAt,
                  zip::Inflater& inflater);

}  // namespace korvel::plant
