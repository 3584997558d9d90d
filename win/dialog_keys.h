// The dialog's keyboard rules for Form1, which a plain Win32 window (not a dialog box: its
// place, DPI and children are its own) must keep itself: Tab and Shift+Tab go round in the
// control table's tab order, a field reached by Tab has its text selected, Enter on a focused
// button presses it, Enter and Esc in a field do nothing (neither button is the default or
// the cancel button), and an open drop-down list keeps its own Enter and Esc.
#pragma once

#include <windows.h>

#include <array>
#include <string_view>

#include "form/control_table.h"

namespace korvel::win {

// The window of each row of the control table, in the table's order.
using ControlWindows = std::array<HWND, form::kControls.size()>;

// The control row a window belongs to (a combo box's edit field belongs to the combo box),
// or none.
const form::ControlRecord* RowOf(const ControlWindows& controls, HWND window);

// The window of the control of that name.
HWND ControlNamed(const ControlWindows& controls, std::string_view name);

// Gives the control the focus as Tab does: a field's text selected.
void FocusControl(HWND control);

// The window's keys, before a control sees them: true when the key is used up here and the
// message must not be dispatched. `controls` is null once the window is going.
bool HandleDialogKey(HWND window, const ControlWindows* controls, const MSG& message);

}  // namespace korvel::win
