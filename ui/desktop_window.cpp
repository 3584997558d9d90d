#include "ui/desktop_window.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QMargins>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace korvel::ui {
namespace {

xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr) {
        return XCB_ATOM_NONE;
    }
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// The Motif hints record as window managers read it: five 32-bit fields.
enum MotifHint : std::uint32_t {
    kMotifFunctions = 1U << 0,
    kMotifDecorations = 1U << 1,
    kMotifFunctionClose = 1U << 5,
    kMotifDecorBorder = 1U << 1,
    kMotifDecorTitle = 1U << 3,
    kMotifDecorMenu = 1U << 4,
};

void WriteX11Hints(xcb_connection_t* connection, xcb_window_t window) {
    // Qt keeps the states already on an unmapped window when it adds its own at mapping.
    const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state != XCB_ATOM_NONE && skipTaskbar != XCB_ATOM_NONE) {
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, state, XCB_ATOM_ATOM, 32, 1,
                            &skipTaskbar);
    }
    // Close only: no move, resize, minimise or maximise; a title with its menu, no buttons
    // but the close box, and no resize handles.
    const xcb_atom_t motif = Atom(connection, "_MOTIF_WM_HINTS");
    if (motif != XCB_ATOM_NONE) {
        const std::array<std::uint32_t, 5> hints{
            kMotifFunctions | kMotifDecorations, kMotifFunctionClose,
            kMotifDecorBorder | kMotifDecorTitle | kMotifDecorMenu, 0, 0};
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, motif, motif, 32,
                            static_cast<std::uint32_t>(hints.size()), hints.data());
    }
    xcb_flush(connection);
}

// Centres the window once more when the window manager has framed it: on the reparenting,
// and again when the manager publishes the frame's extents, which may come after it. Qt
// learns the frame margins from those extents, so centring on the reparenting alone can
// still use margins of zero and leave the frame off centre by the title bar's height.
class RecentreWhenFramed : public QObject, public QAbstractNativeEventFilter {
  public:
    RecentreWhenFramed(QWidget& window, xcb_atom_t frameExtents)
        : QObject(&window),
          window_(&window),
          id_(static_cast<xcb_window_t>(window.winId())),
          frameExtents_(frameExtents) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (done_ || eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const auto type = event->response_type & 0x7f;
        if (type == XCB_REPARENT_NOTIFY) {
            if (static_cast<const xcb_reparent_notify_event_t*>(message)->window == id_) {
                Recentre();
            }
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
            if (property->window == id_ && property->atom == frameExtents_ &&
                property->state == XCB_PROPERTY_NEW_VALUE) {
                done_ = true;
                Recentre();
            }
        }
        return false;
    }

  private:
    void Recentre() {
        // After Qt itself has seen the event, so that the frame margins are known.
        QPointer<QWidget> window = window_;
        QMetaObject::invokeMethod(
            this,
            [window] {
                if (window != nullptr) {
                    CentreOnScreen(*window);
                }
            },
            Qt::QueuedConnection);
    }

    QWidget* window_;
    xcb_window_t id_;
    xcb_atom_t frameExtents_;
    bool done_ = false;
};

}  // namespace

bool OnX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

void CentreOnScreen(QWidget& window) {
    QScreen* screen = window.screen() != nullptr ? window.screen() : qGuiApp->primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    // The native window's margins, not QWidget::frameGeometry(): the widget keeps the frame
    // it saw first and can still hold a frame of zero after the window manager has framed it.
    QWindow* native = window.windowHandle();
    const QMargins margins = native != nullptr ? native->frameMargins() : QMargins();
    const QSize frame = window.size().grownBy(margins);
    const QPoint place(area.x() + (area.width() - frame.width()) / 2,
                       area.y() + (area.height() - frame.height()) / 2);
    if (native != nullptr) {
        native->setFramePosition(place);
    } else {
        window.move(place);
    }
}

void PlaceOnDesktop(QWidget& window) {
    const WId id = window.winId();  // the native window, not yet mapped
    if (OnX11()) {
        if (xcb_connection_t* connection = X11Connection()) {
            WriteX11Hints(connection, static_cast<xcb_window_t>(id));
            new RecentreWhenFramed(window, Atom(connection, "_NET_FRAME_EXTENTS"));
        }
    }
    CentreOnScreen(window);
}

}  // namespace korvel::ui
