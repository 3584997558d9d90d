// Form1 as a native Win32 window, built from the description of the dialog in form/ (the
// same control table as the Qt window and the page) and calling the same calculation. It
// lays every control out from its twips at the window's DPI, again when the DPI changes; the
// dialog's keyboard rules are win/dialog_keys.h.
#pragma once

#include <windows.h>

namespace korvel::win {

// Creates Form1 (owned by a hidden window, so that it has no taskbar button), runs its Load
// event, and shows it centred on the primary monitor with the focus in the first field.
// Null when Windows refused a window.
HWND CreateMainWindow(HINSTANCE instance);

// Delivers messages until the window is gone; the program's exit status (0).
int RunMessageLoop(HWND window);

}  // namespace korvel::win
