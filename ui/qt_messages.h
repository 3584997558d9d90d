// What Qt writes to standard error on Korvel's behalf. Korvel keeps its standard error for
// its own faults: Qt's notices about the desktop session (no XDG_RUNTIME_DIR, say) are
// dropped, and a start that finds no usable display ends in one line of Korvel's own that
// says what is missing, with exit status 1, instead of Qt's abort, core dump and advice to
// reinstall the application.
#pragma once

namespace korvel::ui {

// Before the QApplication is created: from now on Qt's messages go through Korvel's filter,
// and those of the start are held back until StartFinished(), since a failed start must
// not print them.
void FilterQtMessages();

// After the QApplication exists: the held messages go out, later ones as they come.
void StartFinished();

}  // namespace korvel::ui
