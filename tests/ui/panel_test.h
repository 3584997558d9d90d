/*
 * Test slots for the result panel, run in order by QtTest; WindowFixture's init and cleanup give
 * each one a freshly opened window in window_ and destroy it afterwards.
 */
#pragma once

#include "support.h"

namespace korvel::ui::test {

class PanelTest : public WindowFixture {
    Q_OBJECT

  private Q_SLOTS:
    void logoCoversThePanelAtStart();
    void logoSubjectLiesInTheShownPart();
    void clickShowsOutcome_data();
    void clickShowsOutcome();
    void secondClickLeavesNothingOfTheFirst();
    void logoNeverComesBack();
    void drawingSurvivesRepaint();
    void longLinesAreCutOffNotWrapped();
    void linesBelowTheBottomAreCutOff();
    void calculationFaultIsShownAndWindowStays();
};

}  // namespace korvel::ui::test
