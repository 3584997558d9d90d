/*
 * Declares the Qt Test cases for the window. QtTest runs each private slot as one test, in the
 * order declared, and calls each slot ending in _data first to fill the rows of the test that
 * shares its name.
 */
#pragma once

#include "support.h"

namespace korvel::ui::test {

class WindowTest : public WindowFixture {
    Q_OBJECT

  private Q_SLOTS:
    void windowSettings();
    // Rows for controls(), which QtTest then runs once per row.
    void controls_data();
    void controls();
    void colours();
    void stacking();
    void loadLists_data();
    void loadLists();
    void fieldsStartEmpty();
    void lengthLimits_data();
    void lengthLimits();
    void invisibleFormatCharactersAreDropped_data();
    void invisibleFormatCharactersAreDropped();
    void invisibleCharactersDoNotChangeTheResult();
    void comboTextIsReadAsTyped();
    void pickingAnItemFillsTheField();
    void focusStartsInText1();
    void tabOrder();
    void enterAndEscapeInAFieldDoNothing_data();
    void enterAndEscapeInAFieldDoNothing();
    void enterOnTheFocusedButtonPressesIt_data();
    void enterOnTheFocusedButtonPressesIt();
    void wheelOverAnUnfocusedListChangesNothing_data();
    void wheelOverAnUnfocusedListChangesNothing();
};

}  // namespace korvel::ui::test
