#pragma once

#include "support.h"

namespace korvel::ui::test {

// The rows of the dialog's table of cases (tests/cases/dialog.json), each on a fresh window.
class CasesTest : public WindowFixture {
    Q_OBJECT

  private Q_SLOTS:
    void dialogCases_data();
    void dialogCases();
};

}  // namespace korvel::ui::test
