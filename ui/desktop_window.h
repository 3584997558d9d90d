// How the main window sits on the desktop: fixed size, centred on the screen, not movable,
// no minimise or maximise box and no taskbar button.
//
// Qt expresses the fixed size and the title-bar buttons itself. The rest has no Qt API on
// X11, so it is written as window-manager hints on the native window before it is first
// mapped: _NET_WM_STATE_SKIP_TASKBAR, and _MOTIF_WM_HINTS with only the close function
// (Qt's own hints always allow moving and resizing). Once the window manager has framed the
// window, it is centred again with its frame, whose size is only known then.
#pragma once

class QWidget;

namespace korvel::ui {

// Call after the window is built and before it is first shown.
void PlaceOnDesktop(QWidget& window);

// Centres the window, frame included when it has one, on the screen's available area.
void CentreOnScreen(QWidget& window);

// Whether Qt runs on X11 (on Wayland a client cannot set any of the hints above).
bool OnX11();

}  // namespace korvel::ui
