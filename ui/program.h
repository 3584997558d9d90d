// Start-up: the program as app/main.cpp runs it, and its pieces, shared with the tests and
// the snapshot tool so that they start the window exactly as the program does.
#pragma once

#include <memory>

#include "form/version.h"

namespace korvel::ui {

class MainWindow;

inline constexpr const char* kApplicationName = "Korvel";
inline constexpr const char* kApplicationVersion = form::kVersion.data();  // project(VERSION)

// Before the QApplication exists. On Wayland a client cannot keep its window off the
// taskbar, fix its place or centre itself, so when the user has not chosen a platform and
// an X server is reachable too, Qt is started on XWayland.
void ChoosePlatform();

// After the QApplication exists, before any widget: name, version, Chinese (China) locale,
// icon and the font mapping.
void SetUpApplication();

// The window built and its Load event run; not yet shown.
std::unique_ptr<MainWindow> CreateMainWindow();

// Shows the window centred on the screen, with the desktop hints, focus in Text1.
void ShowMainWindow(MainWindow& window);

// The whole program: platform, Qt's messages, the application, the window, the event loop;
// returns the exit status. The window reads no command line: Qt is handed the program's
// name only, so its own options (-reverse, -style, -platform...) do nothing, while its
// environment variables work as Qt documents them. Without a usable display the process
// ends here with one line on standard error and status 1.
int RunProgram(const char* programName);

}  // namespace korvel::ui
