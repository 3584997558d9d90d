/*
 * Builds a panel outcome: blank lines, then one text line, in the given font.
 */
#include "calc/panel_outcome.h"

#include <utility>

namespace korvel {

PanelOutcome MessageOutcome(float fontSize, std::string_view fontFace, int emptyLines,
                            std::string text, int indent) {
    PanelOutcome outcome{.fontSize = fontSize, .fontFace = fontFace, .steps = {}};
    // Default steps are EmptyLine, so resize gives the blank lines above the text.
    outcome.steps.resize(static_cast<std::size_t>(emptyLines));
    outcome.steps.push_back(
        {.kind = StepKind::TextLine, .text = std::move(text), .indent = indent});
    return outcome;
}

}  // namespace korvel
