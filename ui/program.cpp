/*
 * Runs start-up in a fixed order. The platform is chosen and the message filter installed before
 * QApplication exists, so Qt's start-up messages are held. StartFinished releases them once the
 * application exists. Names, locale, icon and fonts are then set before the window is built,
 * loaded, placed and shown.
 */
#include "ui/program.h"

#include <QApplication>
#include <QLocale>
#include <cstdlib>

#include "ui/artwork.h"
#include "ui/desktop_window.h"
#include "ui/fonts.h"
#include "ui/main_window.h"
#include "ui/qt_messages.h"

namespace korvel::ui {
namespace {

// An empty value counts as unset, just like an absent one.
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

void ChoosePlatform() {
    if (!IsSet("QT_QPA_PLATFORM") && IsSet("WAYLAND_DISPLAY") && IsSet("DISPLAY")) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
}

void SetUpApplication() {
    QApplication::setApplicationName(QString::fromLatin1(kApplicationName));
    QApplication::setApplicationVersion(QString::fromLatin1(kApplicationVersion));
    QLocale::setDefault(
        QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China));
    QApplication::setWindowIcon(KorvelIcon());
    InstallFonts();
}

std::unique_ptr<MainWindow> CreateMainWindow() {
    auto window = std::make_unique<MainWindow>();
    window->Load();
    return window;
}

void ShowMainWindow(MainWindow& window) {
    PlaceOnDesktop(window);
    window.show();
}

int RunProgram(const char* programName) {
    ChoosePlatform();
    FilterQtMessages();
    // QApplication keeps references to both for as long as it lives.
    int argumentCount = 1;
    char* arguments[] = {const_cast<char*>(programName), nullptr};
    QApplication application(argumentCount, arguments);
    // Once the application exists the display was usable, so held messages are passed on normally.
    StartFinished();
    SetUpApplication();
    const auto window = CreateMainWindow();
    ShowMainWindow(*window);
    // The exit status is whatever the event loop returns.
    return QApplication::exec();
}

}  // namespace korvel::ui
