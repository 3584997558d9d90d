// The panel's context menu in the Qt window: the items of form/panel_menu.h at a right click
// on the panel, and Ctrl+C for 复制结果 wherever no field takes it for its own selection.
#pragma once

#include <QMenu>
#include <QPoint>

#include "ui/main_window.h"

namespace korvel::ui {

// The context menu and the Ctrl+C shortcut, once, when the window is built.
void InstallPanelMenu(MainWindow& window);

// Shows the menu at `where` (global coordinates) and returns it; it deletes itself once closed.
// An item is off while the panel has nothing for it.
QMenu* ShowPanelMenu(MainWindow& window, QPoint where);

// 复制结果: the panel's lines as text on the clipboard; false when the panel shows none.
bool CopyResult(const MainWindow& window);

// 计算书…: the last click's sheet in a new HTML file in the temporary folder, handed to the
// window's sheet opener (the default browser); false before the first click or when the file
// cannot be written.
bool OpenSheet(MainWindow& window);

}  // namespace korvel::ui
