// The output of a plant list as a workbook (.xlsx): the run's CSV output, row for row, as one
// sheet. The rows above the header and the header as text, the header bold and frozen; the
// input's fields as given, a field that is a number in its shortest form ("1.6", "50000") as a
// number and every other one as text; Korvel's figures as numbers (the power to two decimals,
// torque and force whole); each row with a limit or an error in a fill, a fault in another
// and one with a warning in a third; column widths from the first hundred rows.
//
// It streams: the first hundred rows wait for the widths, the rest go out as they come,
// deflated by the front end's compressor (zlib, or none: then in stored deflate blocks).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "plant/plant_list.h"
#include "plant/zip.h"

namespace korvel::plant {

class WorkbookWriter {
  public:
    // `layout` is asked once, when the first output comes: the run's separator and the rows
    // above its header.
    struct Layout {
        char separator = ',';
        std::size_t titleRows = 0;
    };
    WorkbookWriter(Sink sink, zip::Compressor* compressor, std::string sheetName,
                   std::function<Layout()> layout);
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    // The run's output, in pieces (a Sink). False once the sink refused bytes or the list
    // outgrew a sheet (fault()).
    bool Write(std::string_view csv);
    // The sheet's name in the workbook (before Finish); "Korvel" unless told.
    void SetSheetName(std::string name);
    // The rest of the sheet and the other parts of the workbook.
    bool Finish();

    // Why the workbook could not be written, when it is no refusal of the sink: "more than
    // 1048576 rows, more than a sheet holds".
    const std::optional<std::string>& fault() const;

  private:
    class State;
    std::unique_ptr<State> state_;
};

// Whether a field is a number written as a user types it and as a workbook's cell gives it
// back: its double's shortest round-trip form, without an exponent ("1.6", "-3", "50000"; not
// "1,6", "007", "1e5" or "1.60").
bool IsPlainNumber(std::string_view text);

}  // namespace korvel::plant
