// Command2 and the close box end the program at once with exit status 0. The program's own
// start-up runs in a child process, since ending it ends the process.
#include "startup_test.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QMetaObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTemporaryDir>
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

// Runs this test program as the window with `way` of ending it, and checks that the child
// ended normally with status 0. A generous bound: a child that does not end at all fails here
// instead of hanging. The caller returns when QTest::currentTestFailed().
void RunChildToStatusZero(QProcess& child, const QString& way) {
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--run-program"), way});
    QVERIFY(child.waitForStarted());
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        QFAIL("the program did not end");
    }
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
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
    QTest::newRow("Enter on the focused Command2") << "enter-command2";
}

void StartupTest::endsWithStatusZero() {
    QFETCH(QString, way);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    RunChildToStatusZero(child, way);
    if (QTest::currentTestFailed()) {
        return;
    }
    // The marker the child writes after the event loop ends: it ended through Qt, not by a
    // crash or a call to exit() somewhere else.
    QCOMPARE(child.readAllStandardOutput(), QByteArray("ended\n"));
}

void StartupTest::noUsableDisplayGivesOneLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");  // NAME=value sets, NAME alone unsets
    QTest::addColumn<QString>("line");             // the whole of standard error
    const QStringList noSession = {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"};
    QTest::newRow("no X server at :999")
        << QStringList() << noSession + QStringList{"DISPLAY=:999"}
        << "korvel: cannot open the display :999: no X server accepts a connection there\n";
    QTest::newRow("no DISPLAY") << QStringList() << noSession + QStringList{"DISPLAY"}
                                << "korvel: cannot open a display: DISPLAY is not set (Korvel "
                                   "needs an X11 or Wayland desktop session)\n";
    QTest::newRow("not a display name")
        << QStringList() << noSession + QStringList{"DISPLAY=nonsense"}
        << "korvel: cannot open the display nonsense: that is not the name of an X display\n";
    QTest::newRow("QT_QPA_PLATFORM=bogus")
        << QStringList() << QStringList{"DISPLAY=:999", "QT_QPA_PLATFORM=bogus"}
        << "korvel: cannot open the display: Qt has no platform plugin \"bogus\" "
           "(QT_QPA_PLATFORM=bogus); installed: ";
    // A Wayland-only desktop: Qt tries its Wayland plugin first. Without the plugin that is
    // the cause to name; with it, the compositor that is not there.
    const QString fakeCompositor = QStringLiteral("korvel-test-no-compositor");
    const QStringList waylandOnly = {"DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE",
                                     "WAYLAND_DISPLAY=" + fakeCompositor};
    const bool waylandPlugin =
        !QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"))
             .entryList({QStringLiteral("libqwayland*")})
             .isEmpty();
    const QString waylandLine =
        waylandPlugin ? "korvel: cannot open the display " + fakeCompositor +
                            ": no Wayland compositor accepts a connection there\n"
                      : "korvel: cannot open the Wayland display " + fakeCompositor +
                            ": Qt's platform plugin for Wayland is not installed (Debian package "
                            "qt6-wayland)\n";
    QTest::newRow("Wayland only") << QStringList() << waylandOnly << waylandLine;
    QTest::newRow("Wayland only, session type wayland")
        << QStringList() << waylandOnly + QStringList{"XDG_SESSION_TYPE=wayland"} << waylandLine;
    QTest::newRow("QT_QPA_PLATFORM=wayland")
        << QStringList() << waylandOnly + QStringList{"QT_QPA_PLATFORM=wayland"} << waylandLine;
    // Qt's own options are no options of Korvel's: -platform offscreen would open the window
    // off screen and never end.
    QTest::newRow("Qt options on the command line are not read")
        << QStringList{"-platform", "offscreen", "-display", ":0"}
        << noSession + QStringList{"DISPLAY=:999"}
        << "korvel: cannot open the display :999: no X server accepts a connection there\n";
}

// One line on standard error, status 1, an ordinary exit (no abort, so no core file), and
// none of Qt's advice to reinstall the application.
void StartupTest::noUsableDisplayGivesOneLine() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(QString, line);
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const QString& setting : environment) {
        const qsizetype equals = setting.indexOf(QLatin1Char('='));
        if (equals < 0) {
            variables.remove(setting);
        } else {
            variables.insert(setting.left(equals), setting.mid(equals + 1));
        }
    }
    QProcess korvel;
    korvel.setProcessEnvironment(variables);
    korvel.start(QStringLiteral(KORVEL_PROGRAM), arguments);
    QVERIFY(korvel.waitForStarted());
    if (!korvel.waitForFinished(60000)) {
        korvel.kill();
        korvel.waitForFinished();
        QFAIL("korvel did not end: it opened a window somewhere");
    }
    const QString said = QString::fromLocal8Bit(korvel.readAllStandardError());
    QVERIFY2(korvel.exitStatus() == QProcess::NormalExit,
             qPrintable(QStringLiteral("korvel crashed; it said: ") + said));
    QCOMPARE(korvel.exitCode(), 1);
    QCOMPARE(said.count(QLatin1Char('\n')), 1);
    QVERIFY2(
        said.startsWith(line),
        qPrintable(
            QStringLiteral("korvel said \"%1\", not \"%2\"").arg(said.trimmed(), line.trimmed())));
    QVERIFY(!said.contains(QLatin1String("einstall")));
    QCOMPARE(korvel.readAllStandardOutput(), QByteArray());
}

void StartupTest::chineseFontMissingIsSaidOnce_data() {
    QTest::addColumn<bool>("noFonts");
    QTest::addColumn<int>("lines");  // how often standard error says so
    QTest::newRow("the installed fonts") << false << 0;
    QTest::newRow("no font at all") << true << 1;
}

// Without a font that can show Chinese the window still opens, calculates and ends as usual,
// and standard error says once which packages to install.
void StartupTest::chineseFontMissingIsSaidOnce() {
    QFETCH(bool, noFonts);
    QFETCH(int, lines);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    if (noFonts) {
        // A font configuration with no font folder: fontconfig finds no font at all.
        QFile config(folder.filePath(QStringLiteral("fonts.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("<?xml version=\"1.0\"?>\n<fontconfig>\n<cachedir>" +
                     folder.path().toLocal8Bit() + "</cachedir>\n</fontconfig>\n");
        config.close();
        variables.insert(QStringLiteral("FONTCONFIG_FILE"), config.fileName());
    }
    QProcess child;
    child.setProcessEnvironment(variables);
    RunChildToStatusZero(child, QStringLiteral("calculate-command2"));
    if (QTest::currentTestFailed()) {
        return;
    }
    const QStringList said =
        QString::fromLocal8Bit(child.readAllStandardError()).split(QLatin1Char('\n'));
    const QStringList about = said.filter(QStringLiteral("can show Chinese"));
    QVERIFY2(about.size() == lines, qPrintable(said.join(QLatin1Char('\n'))));
    for (const QString& line : about) {
        QVERIFY2(line.startsWith(QLatin1String("korvel: ")), qPrintable(line));
        for (const char* package : {"fonts-arphic-gbsn00lp", "fonts-arphic-gkai00mp"}) {
            QVERIFY2(line.contains(QLatin1String(package)), qPrintable(line));
        }
    }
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
            } else if (action == "enter-command2") {
                exit->setFocus(Qt::TabFocusReason);
                QTest::keyClick(exit, Qt::Key_Return);
            }
        },
        Qt::QueuedConnection);
    const int status = QApplication::exec();
    std::fputs("ended\n", stdout);
    return status;
}

}  // namespace korvel::ui::test
