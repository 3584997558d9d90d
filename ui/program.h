// Start-up: the pieces app/main.cpp runs in order, shared with the tests and the snapshot
// tool so that they start the window exactly as the program does.
#pragma once

#include <memory>

namespace korvel::ui {

class MainWindow;

inline constexpr const char* kApplicationName = "Korvel";
inline constexpr const char* kApplicationVersion = KORVEL_VERSION;  // project(VERSION)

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

}  // namespace korvel::ui
