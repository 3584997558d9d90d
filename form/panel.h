// How the result panel draws an outcome, without a toolkit: its colours, where each line of a
// PanelOutcome goes, and the controls' font. The outcome itself (its size, face and steps for
// each kind: a result, a limit message, the missing-parameters message) comes from the
// calculation (calc/messages.h, calc/drive.h). Each window only measures its font (the line
// height, leading included, and the average character's width) and draws the text.
#pragma once

#include <string_view>
#include <vector>

#include "calc/panel_outcome.h"
#include "form/control_table.h"

namespace korvel::form {

// Pure green ground, pure red ink; text is drawn with a transparent background.
inline constexpr Rgb kPanelGround{0, 255, 0};
inline constexpr Rgb kPanelInk{255, 0, 0};

// No font is set for the window or its controls: they take the default of the users' desktop
// for a new window, 宋体 at 9 points.
inline constexpr std::string_view kControlsFace = kFaceSongTi;
inline constexpr float kControlsPointSize = 9;

// One text line of an outcome as the panel prints it: on line `line` (counted from 0 at the
// top of the cleared panel, each a line height of the outcome's font), `indentColumns`
// average characters from the left edge. Empty lines print nothing but take their line.
struct PlacedLine {
    std::string_view text;
    int line = 0;
    int indentColumns = 0;
};

// The indent item n puts the text at column n of its line, columns counted from 1 at the left
// edge: n = 0 and n = 1 both leave it at the edge.
constexpr int IndentColumns(int indent) {
    return indent > 1 ? indent - 1 : 0;
}

// Every step ends its line: step i is on line i.
inline std::vector<PlacedLine> PlaceLines(const PanelOutcome& outcome) {
    std::vector<PlacedLine> lines;
    for (std::size_t i = 0; i < outcome.steps.size(); ++i) {
        const PrintStep& step = outcome.steps[i];
        if (step.kind == StepKind::TextLine) {
            lines.push_back({step.text, static_cast<int>(i), IndentColumns(step.indent)});
        }
    }
    return lines;
}

static_assert(IndentColumns(0) == 0 && IndentColumns(1) == 0 && IndentColumns(2) == 1);

}  // namespace korvel::form
