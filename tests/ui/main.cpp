// The widget tests run on Qt's offscreen platform, so they need no display and never wait
// for one. Usage: ui_tests SUITE [QTest options], SUITE one of window, panel, fonts, startup,
// cases, menu.
#include <QApplication>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cases_test.h"
#include "font_test.h"
#include "menu_test.h"
#include "panel_test.h"
#include "startup_test.h"
#include "ui/program.h"
#include "window_test.h"

int main(int argc, char* argv[]) {
    // Before the QApplication exists, whatever the environment says.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc >= 3 && std::strcmp(argv[1], "--run-program") == 0) {
        return korvel::ui::test::RunProgramAndEnd(1, argv, argv[2]);
    }
    if (argc < 2) {
        std::fputs("usage: ui_tests window|panel|fonts|startup|cases|menu [QTest options]\n",
                   stderr);
        return 2;
    }
    const std::string suite = argv[1];
    // QTest sees the program name and the options after the suite name.
    std::vector<char*> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    int count = static_cast<int>(arguments.size());

    QApplication application(count, arguments.data());
    korvel::ui::SetUpApplication();
    if (suite == "window") {
        korvel::ui::test::WindowTest test;
        return QTest::qExec(&test, count, arguments.data());
    }
    if (suite == "panel") {
        korvel::ui::test::PanelTest test;
        return QTest::qExec(&test, count, arguments.data());
    }
    if (suite == "fonts") {
        korvel::ui::test::FontTest test;
        return QTest::qExec(&test, count, arguments.data());
    }
    if (suite == "menu") {
        korvel::ui::test::MenuTest test;
        return QTest::qExec(&test, count, arguments.data());
    }
    if (suite == "cases") {
        korvel::ui::test::CasesTest test;
        return QTest::qExec(&test, count, arguments.data());
    }
    if (suite == "startup") {
        korvel::ui::test::StartupTest test;
        return QTest::qExec(&test, count, arguments.data());
    }
    std::fprintf(stderr, "ui_tests: unknown suite '%s'\n", suite.c_str());
    return 2;
}
