#pragma once

#include <QObject>

namespace korvel::ui::test {

// Start-up and exit: the platform the program asks Qt for; the program's own start-up run
// in a child process of this test executable and ended the way a user would; and the real
// korvel started where it finds no usable display.
class StartupTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void platformChoice_data();
    void platformChoice();
    void endsWithStatusZero_data();
    void endsWithStatusZero();
    void noUsableDisplayGivesOneLine_data();
    void noUsableDisplayGivesOneLine();
    void chineseFontMissingIsSaidOnce_data();
    void chineseFontMissingIsSaidOnce();
};

// The child's side: starts the window as app/main.cpp does, then ends it by `way`.
int RunProgramAndEnd(int argc, char* argv[], const char* way);

}  // namespace korvel::ui::test
