#pragma once

#include <QObject>
#include <memory>

#include "ui/main_window.h"

namespace korvel::ui::test {

class WindowTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init();
    void cleanup();

    void windowSettings();
    void controls_data();
    void controls();
    void colours();
    void stacking();
    void loadLists_data();
    void loadLists();
    void fieldsStartEmpty();
    void lengthLimits_data();
    void lengthLimits();
    void comboTextIsReadAsTyped();
    void pickingAnItemFillsTheField();
    void focusStartsInText1();
    void tabOrder();
    void enterAndEscapeDoNothing_data();
    void enterAndEscapeDoNothing();

  private:
    std::unique_ptr<MainWindow> window_;
};

}  // namespace korvel::ui::test
