// Command2 and the close box end the program at once with exit status 0. The program's own
// start-up runs in a child process, since ending it ends the process.
#include "startup_test.h"

#include <QApplication>
#include <QMetaObject>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <cstring>

#include "ui/main_window.h"
#include "ui/program.h"

namespace korvel::ui::test {

namespace {

// Sets or (for a null QString) unsets an environment variable.
void SetVariable(const char* name, const QString& value) {
    if (value.isNull()) {
        qunsetenv(name);
    } else {
        qputenv(name, value.toLocal8Bit());
    }
}

QString Variable(const char* name) {
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name) : QString();
}

}  // namespace

void StartupTest::platformChoice_data() {
    QTest::addColumn<QString>("chosen");  // QT_QPA_PLATFORM before; null: not set
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("x11");
    QTest::addColumn<QString>("expected");  // QT_QPA_PLATFORM after
    const QString unset;
    QTest::newRow("Wayland with XWayland") << unset << "wayland-0"
                                           << ":0"
                                           << "xcb";
    QTest::newRow("Wayland without X") << unset << "wayland-0" << unset << unset;
    QTest::newRow("X11 only") << unset << unset << ":0" << unset;
    QTest::newRow("the user's choice stays") << "wayland"
                                             << "wayland-0"
                                             << ":0"
                                             << "wayland";
    QTest::newRow("empty choice counts as none") << ""
                                                 << "wayland-0"
                                                 << ":0"
                                                 << "xcb";
}

void StartupTest::platformChoice() {
    QFETCH(QString, chosen);
    QFETCH(QString, wayland);
    QFETCH(QString, x11);
    QFETCH(QString, expected);
    const QString saved[] = {Variable("QT_QPA_PLATFORM"), Variable("WAYLAND_DISPLAY"),
                             Variable("DISPLAY")};
    SetVariable("QT_QPA_PLATFORM", chosen);
    SetVariable("WAYLAND_DISPLAY", wayland);
    SetVariable("DISPLAY", x11);
    ChoosePlatform();
    const QString result = Variable("QT_QPA_PLATFORM");
    SetVariable("QT_QPA_PLATFORM", saved[0]);
    SetVariable("WAYLAND_DISPLAY", saved[1]);
    SetVariable("DISPLAY", saved[2]);
    QCOMPARE(result, expected);
}

void StartupTest::endsWithStatusZero_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("Command2") << "command2";
    QTest::newRow("close box") << "close";
    QTest::newRow("Command2 after a calculation") << "calculate-command2";
}

void StartupTest::endsWithStatusZero() {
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
