// What the module's two files share: the texts of the last calculation, and the sheets a
// plant list kept (export.cpp fills both, sheet_export.cpp writes the sheets).
#pragma once

#include <cstddef>

#include "calc/inputs.h"
#include "plant/sheet.h"

// The six texts written last for korvel_calculate; views into the module's own buffers.
korvel::InputTexts LastWrittenTexts();

// The sheets of the rows of the last plant list that get one, when it was started with them:
// the first kMostListedSheets are kept, the rest only counted by the run (a print job of a
// thousand pages is the most a browser is asked for; korvel-calc --sheets has no such bound).
inline constexpr std::size_t kMostListedSheets = 1000;
void KeepListedSheet(korvel::plant::SheetConveyor conveyor);
void ForgetListedSheets();
