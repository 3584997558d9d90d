// Command2 and the close box end the program at once with exit status 0. The program's own
// start-up runs in a child process, since ending it ends the process.
#include "exit_test.h"

#include <QApplication>
#include <QMetaObject>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <cstring>

#include "ui/main_window.h"
#include "ui/program.h"

namespace korvel::ui::test {

void ExitTest::endsWithStatusZero_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("Command2") << "command2";
    QTest::newRow("close box") << "close";
    QTest::newRow("Command2 after a calculation") << "calculate-command2";
}

void ExitTest::endsWithStatusZero() {
    QFETCH(QString, way);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--run-program"), way});
    QVERIFY(child.waitForStarted());
    // A generous bound: a child that does not end at all fails here instead of hanging.
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        QFAIL("the program did not end");
    }
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // The marker the child writes after the event loop ends: it ended through Qt, not by a
    // crash or a call to exit() somewhere else.
    QCOMPARE(child.readAllStandardOutput(), QByteArray("ended\n"));
}

int RunProgramAndEnd(int argc, char* argv[], const char* way) {
    ChoosePlatform();
    QApplication application(argc, argv);
    SetUpApplication();
    const auto window = CreateMainWindow();
    ShowMainWindow(*window);
    MainWindow* form = window.get();
    const std::string action = way;
    QMetaObject::invokeMethod(
        form,
        [form, action] {
            auto* calculate = form->findChild<QPushButton*>(QStringLiteral("Command1"));
            auto* exit = form->findChild<QPushButton*>(QStringLiteral("Command2"));
            if (action == "command2") {
                QTest::mouseClick(exit, Qt::LeftButton);
            } else if (action == "close") {
                form->close();
            } else if (action == "calculate-command2") {
                QTest::mouseClick(calculate, Qt::LeftButton);
                QTest::mouseClick(exit, Qt::LeftButton);
            }
        },
        Qt::QueuedConnection);
    const int status = QApplication::exec();
    std::fputs("ended\n", stdout);
    return status;
}

}  // namespace korvel::ui::test
