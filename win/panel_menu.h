// The panel's context menu in the Win32 window: the items of form/panel_menu.h at a right
// click on the panel (or its logo), and Ctrl+C for 复制结果 wherever no field takes it for its
// own selection.
#pragma once

#include <windows.h>

#include <optional>

#include "calc/panel_outcome.h"
#include "form/click.h"

namespace korvel::win {

// What the menu works from: the last click's texts and the outcome drawn for them.
struct PanelMenuState {
    std::optional<form::FieldTexts> texts;
    std::optional<PanelOutcome> outcome;
};

// Shows the menu at `screen` (a keyboard's menu key gives -1, -1: then at the panel's corner)
// and runs the item chosen. An item is greyed while there is nothing for it.
void ShowPanelMenu(HWND window, HWND panel, const PanelMenuState& state, POINT screen);

// Ctrl+C outside an edit field: 复制结果. True when the key was used up.
bool HandlePanelKey(HWND window, const PanelMenuState& state, const MSG& message);

// 复制结果: the outcome's lines (CR LF between them) on the clipboard as Unicode text.
bool CopyResult(HWND window, const PanelMenuState& state);

// 计算书…: the last click's sheet in a new HTML file in the user's temporary folder, opened
// with the program that opens HTML files (the default browser). A test names another program
// to hand the file's path to in the environment variable KORVEL_SHEET_OPENER.
bool OpenSheet(HWND window, const PanelMenuState& state);

}  // namespace korvel::win
