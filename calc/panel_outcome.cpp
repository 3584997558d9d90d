#include "calc/panel_outcome.h"

#include <utility>

namespace korvel {

PanelOutcome MessageOutcome(float fontSize, std::string_view fontFace, int emptyLines,
                            std::string text, int indent) {
    PanelOutcome outcome{fontSize, fontFace, {}};
    outcome.steps.reserve(static_cast<std::size_t>(emptyLines) + 1);
    outcome.steps.resize(static_cast<std::size_t>(emptyLines));
    outcome.steps.push_back({StepKind::TextLine, std::move(text), indent});
    return outcome;
}

}  // namespace korvel
