// What the result panel is told to draw for one calculation: a font and a list of lines.
// It carries no geometry and no colours; how it is drawn belongs to the window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// The two face names the panel asks for. The window maps them to installed fonts.
inline constexpr std::string_view kFaceSongTi = "宋体";
inline constexpr std::string_view kFaceXingKai = "华文行楷";

enum class StepKind : std::uint8_t { EmptyLine, TextLine };

// One line of an outcome; every step ends its line.
struct PrintStep {
    StepKind kind = StepKind::EmptyLine;
    std::string text;  // UTF-8, only for TextLine
    int indent = 0;    // indent item in front of the text: 0 none, else 1 or 2

    friend bool operator==(const PrintStep&, const PrintStep&) = default;
};

struct PanelOutcome {
    float fontSize = 10;                      // points
    std::string_view fontFace = kFaceSongTi;  // one of the two names above
    std::vector<PrintStep> steps;             // from the top of the cleared panel down

    friend bool operator==(const PanelOutcome&, const PanelOutcome&) = default;
};

// A message outcome: `emptyLines` empty lines, then the text on the next line.
PanelOutcome MessageOutcome(float fontSize, std::string_view fontFace, int emptyLines,
                            std::string text, int indent);

}  // namespace korvel
