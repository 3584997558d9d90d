#include "calc/panel_outcome.h"

namespace korvel {

std::size_t StepText::FittingPrefix(std::string_view text, std::size_t room) {
    std::size_t count = std::min(text.size(), room);
    // Back up to the start of the character that would be split: UTF-8 continuation bytes
    // look like 10xxxxxx.
    while (count > 0 && count < text.size() &&
           (static_cast<unsigned char>(text[count]) & 0xC0U) == 0x80U) {
        --count;
    }
    return count;
}

PanelOutcome MessageOutcome(float fontSize, std::string_view fontFace, int emptyLines,
                            std::string_view text, int indent) {
    PanelOutcome outcome;
    outcome.fontSize = fontSize;
    outcome.fontFace = fontFace;
    outcome.steps.AddEmptyLines(static_cast<std::size_t>(emptyLines));
    outcome.steps.AddTextLine(indent).append(text);
    return outcome;
}

}  // namespace korvel
