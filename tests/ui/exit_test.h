#pragma once

#include <QObject>

namespace korvel::ui::test {

// Runs the program's start-up in a child process of this test executable and ends it the
// way a user would.
class ExitTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void endsWithStatusZero_data();
    void endsWithStatusZero();
};

// The child's side: starts the window as app/main.cpp does, then ends it by `way`.
int RunProgramAndEnd(int argc, char* argv[], const char* way);

}  // namespace korvel::ui::test
