#pragma once

#include "support.h"

namespace korvel::ui::test {

// The panel's context menu: its items, 复制结果 and Ctrl+C, and 计算书… with the browser
// caught by the test.
class MenuTest : public WindowFixture {
    Q_OBJECT

  private Q_SLOTS:
    void rightClickShowsTheItemsOffBeforeAClick();
    void copyResultCopiesThePanelsLines_data();
    void copyResultCopiesThePanelsLines();
    void ctrlCCopiesTheResultButAFieldKeepsItsOwn();
    void sheetOpensTheLastClicksSheetFromATemporaryFile();
};

}  // namespace korvel::ui::test
