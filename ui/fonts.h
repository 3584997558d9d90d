// The faces the window asks for, and the installed faces that stand in for them.
// The result panel asks for "宋体" and "华文行楷" by name. Neither exists on a Linux desktop,
// and without a mapping fontconfig picks a Latin face and borrows Chinese glyphs from
// whatever CJK face it meets first, glyph by glyph. So the two names are mapped once, before
// any widget exists, to free faces of the same styles: a Song (Ming) serif and a Kai brush
// face. The controls use a Chinese sans face, so the captions never fall back.
#pragma once

#include <QFont>
#include <QStringList>
#include <array>
#include <string_view>

namespace korvel::ui {

struct FaceMapping {
    std::string_view requested;                 // the face name the panel asks for
    std::array<std::string_view, 2> installed;  // stand-ins, best first
};

// Song style: Noto Serif CJK SC (fonts-noto-cjk). Kai style: AR PL UKai CN
// (fonts-arphic-ukai), a brush face close in spirit to a running-script Kai.
inline constexpr std::array<FaceMapping, 2> kFaceMappings{{
    {"宋体", {"Noto Serif CJK SC", "Noto Sans CJK SC"}},
    {"华文行楷", {"AR PL UKai CN", "Noto Serif CJK SC"}},
}};

// The controls' face and size when no font is set on them.
inline constexpr std::string_view kControlsFamily = "Noto Sans CJK SC";
inline constexpr double kControlsPointSize = 9;

// Registers the stand-ins with Qt's font matching and sets the application's default font.
// Call once, after the QApplication exists and before the first widget.
void InstallFonts();

// The installed faces that stand in for a requested face (empty when it is not mapped).
QStringList StandInsFor(std::string_view requested);

// The panel sets its font in two steps, size in points first, then the face by name, which
// keeps the size.
QFont WithPointSize(QFont font, float points);
QFont WithFace(QFont font, std::string_view face);

}  // namespace korvel::ui
