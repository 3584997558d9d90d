// The faces the window asks for, and the installed faces that stand in for them.
// The result panel asks for "宋体" and "华文行楷" by name, and the controls use the toolkit's
// default face, which on the users' systems is 宋体 at 9 pt. Neither face exists on a Linux
// desktop, and without a mapping fontconfig picks a Latin face and borrows Chinese glyphs
// from whatever CJK face it meets first, glyph by glyph.
//
// The panel's texts and the captions are laid out for 宋体's proportions: a Latin letter,
// digit or blank is exactly half a Chinese character wide and a line is about one em high.
// The blanks in "电  滚  功  率" line its "=" up with "电滚园周驱动力 =", the captions' blanks
// line their colons up, and each capacity message just fits the panel at its size. So the
// two names are mapped, once and before any widget exists, to free faces made for GB 2312
// text with exactly these proportions; Noto, whose Latin is proportional and whose line is
// 1.44 em, is only the last resort.
#pragma once

#include <QFont>
#include <QList>
#include <QStringList>
#include <array>
#include <string_view>

#include "calc/panel_outcome.h"
#include "form/panel.h"

namespace korvel::ui {

struct FaceMapping {
    std::string_view requested;                 // the face name the panel asks for
    std::array<std::string_view, 3> installed;  // stand-ins, best first
    std::string_view package;                   // the Debian package of the first stand-in
};

// Song: AR PL SungtiL GB (fonts-arphic-gbsn00lp), else AR PL UMing CN (fonts-arphic-uming),
// whose line is 1.05 em. Kai: AR PL KaitiM GB (fonts-arphic-gkai00mp), the Kai counterpart of
// SungtiL GB, else AR PL UKai CN (fonts-arphic-ukai).
inline constexpr std::array<FaceMapping, 2> kFaceMappings{{
    {kFaceSongTi,
     {"AR PL SungtiL GB", "AR PL UMing CN", "Noto Serif CJK SC"},
     "fonts-arphic-gbsn00lp"},
    {kFaceXingKai,
     {"AR PL KaitiM GB", "AR PL UKai CN", "Noto Serif CJK SC"},
     "fonts-arphic-gkai00mp"},
}};

// Crisp text at 1x. On the users' screens 宋体 is drawn from its hand-tuned bitmaps at these
// sizes, every stroke pixel in the text's own colour; outlines smoothed at 13 px blend red
// strokes with the panel's green into faint olive. So below this device pixel ratio all text
// is drawn without antialiasing, and a stand-in that carries its own bitmaps at the font's
// pixel size is taken first (AR PL UMing CN has them from 11 to 16 px, with SungtiL GB's
// proportions: Latin half an em wide, lines one em apart). From this ratio up, where
// outlines are smooth enough, text is antialiased and the stand-ins keep their order.
inline constexpr double kSmoothTextPixelRatio = 1.5;

// The controls' face and size when no font is set on them: the users' toolkit default,
// which the mapping above turns into the Song stand-in.
inline constexpr std::string_view kControlsFace = form::kControlsFace;
inline constexpr double kControlsPointSize = form::kControlsPointSize;

// Registers the stand-ins with Qt's font matching and sets the application's default font,
// crisp when the screens are 1x. Call once, after the QApplication exists and before the
// first widget. When no installed font can show Chinese, says so on standard error, naming
// the packages to install.
void InstallFonts();

// The pixel sizes at which an installed face carries its own bitmaps (none when it is not
// installed or has none).
QList<int> EmbeddedBitmapSizes(const QString& family);

// `font`, set in the face `requested` (by name, as the panel and the controls ask for it),
// as it is to be drawn on a device of this pixel ratio and logical resolution: crisp below
// kSmoothTextPixelRatio, as it is from there up.
QFont ForPixelRatio(QFont font, std::string_view requested, qreal pixelRatio, qreal logicalDpi);

// The installed faces that stand in for a requested face (empty when it is not mapped).
QStringList StandInsFor(std::string_view requested);

// The panel sets its font in two steps, size in points first, then the face by name, which
// keeps the size.
QFont WithPointSize(QFont font, float points);
QFont WithFace(QFont font, std::string_view face);

}  // namespace korvel::ui
