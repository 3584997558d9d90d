#pragma once

#include "support.h"

namespace korvel::ui::test {

// The faces the window draws with and what their proportions do to the layout: which
// installed face draws each glyph, the columns that the blanks of the texts line up, and
// which panel messages fit the panel's inner width.
class FontTest : public WindowFixture {
    Q_OBJECT

  private Q_SLOTS:
    void outcomeGlyphsComeFromTheMappedFace_data();
    void outcomeGlyphsComeFromTheMappedFace();
    void controlsUseTheSongStandInAtNinePoints();
    void resultEqualsSignsStandInOneColumn();
    void captionColonsStandInOneColumn();
    void panelTextIsCrispAtOneTimes();
    void captionTextIsCrispAtOneTimes();
    void messagesThatFitAreDrawnWhole_data();
    void messagesThatFitAreDrawnWhole();
};

}  // namespace korvel::ui::test
