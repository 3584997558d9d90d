// The panel's context menu, the same in every window: its items in order, what 复制结果 copies
// and what 计算书… opens. Each toolkit shows the menu at a right click on the panel (and takes
// Ctrl+C for the first item); what the items do is here, once.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "calc/panel_outcome.h"
#include "form/click.h"

namespace korvel::form {

enum class PanelCommand {
    CopyResult,  // the outcome's lines as text on the clipboard
    Sheet,       // the calculation sheet of the last click, opened in the browser
};

struct PanelMenuItem {
    PanelCommand command;
    std::string_view text;      // the item as shown
    std::string_view shortcut;  // its key, as the toolkits spell it ("Ctrl+C"), or none
};

inline constexpr std::array<PanelMenuItem, 2> kPanelMenu{{
    {PanelCommand::CopyResult, "复制结果", "Ctrl+C"},
    {PanelCommand::Sheet, "计算书…", ""},
}};

// What 复制结果 copies: the outcome's text lines as the panel shows them (the three result
// lines, or the message), each ended by "\n"; empty for an outcome without text.
std::string CopiedText(const PanelOutcome& outcome);

// The calculation sheet of a click on these texts, dated `date`, as a whole HTML document:
// the same sheet as korvel-calc --sheets gives for the same six texts.
std::string SheetOfClick(const FieldTexts& texts, std::string date);

// The name of the file the sheet is written to before the browser opens it.
inline constexpr std::string_view kSheetFilePrefix = "korvel-计算书-";

}  // namespace korvel::form
