#pragma once

#include <QObject>
#include <memory>

#include "ui/main_window.h"

namespace korvel::ui::test {

class PanelTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init();
    void cleanup();

    void logoCoversThePanelAtStart();
    void clickShowsOutcome_data();
    void clickShowsOutcome();
    void secondClickLeavesNothingOfTheFirst();
    void logoNeverComesBack();
    void drawingSurvivesRepaint();
    void longLinesAreCutOffNotWrapped();
    void linesBelowTheBottomAreCutOff();
    void calculationFaultIsShownAndWindowStays();

  private:
    std::unique_ptr<MainWindow> window_;
};

}  // namespace korvel::ui::test
