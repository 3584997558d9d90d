#include "ui/qt_messages.h"

#include <xcb/xcb.h>

#include <QByteArray>
#include <QMessageLogContext>
#include <QRegularExpression>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace korvel::ui {
namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

// The Debian package of Qt's platform plugin for Wayland.
constexpr const char* kWaylandPluginPackage = "qt6-wayland";

QtMessageHandler qtHandler = nullptr;
bool starting = false;
std::vector<HeldMessage> held;

void Forward(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (qtHandler != nullptr) {
        qtHandler(type, context, text);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
}

// Qt's notices about the session's runtime folder, which Korvel never uses.
bool IsSessionNotice(QtMsgType type, const QString& text) {
    return type == QtWarningMsg && text.startsWith(QLatin1String("QStandardPaths: "));
}

QString Variable(const char* name) {
    return qEnvironmentVariable(name);
}

// Why no X server can be reached at `display`, in the words of libxcb's error.
QString WhyNoXServer(const QString& display) {
    xcb_connection_t* connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    switch (error) {
        case 0:
            return QStringLiteral("Qt could not use the X server there");
        case XCB_CONN_CLOSED_PARSE_ERR:
            return QStringLiteral("that is not the name of an X display");
        case XCB_CONN_CLOSED_INVALID_SCREEN:
            return QStringLiteral("the X server there has no such screen");
        default:
            return QStringLiteral("no X server accepts a connection there");
    }
}

// The one line for a start that found no usable display. `said` is everything Qt said while
// it tried: the platform plugin it tried, whether it found it, and the plugins it has.
QString NoDisplayLine(const QString& said) {
    // On a Wayland desktop Qt tries its Wayland plugin first, then X11, which is not there
    // either: the missing plugin is the cause, not the X server Qt tried next.
    if (said.contains(QLatin1String("Could not find the Qt platform plugin \"wayland\""))) {
        QString display = Variable("WAYLAND_DISPLAY");
        if (display.isEmpty()) {
            display = QStringLiteral("wayland-0");
        }
        return QStringLiteral(
                   "cannot open the Wayland display %1: Qt's platform plugin for Wayland is "
                   "not installed (Debian package %2)")
            .arg(display, QLatin1String(kWaylandPluginPackage));
    }
    const QRegularExpressionMatch plugin =
        QRegularExpression(QStringLiteral("platform plugin \"([^\"]*)\"")).match(said);
    const QString name = plugin.hasMatch() ? plugin.captured(1) : QString();
    const bool found = said.contains(QLatin1String("even though it was found"));
    if (!name.isEmpty() && !found) {
        const QRegularExpressionMatch available =
            QRegularExpression(QStringLiteral("Available platform plugins are: ([^\n]*?)\\.?\n"))
                .match(said + QLatin1Char('\n'));
        QString line =
            QStringLiteral("cannot open the display: Qt has no platform plugin \"%1\"").arg(name);
        if (!Variable("QT_QPA_PLATFORM").isEmpty()) {
            line += QStringLiteral(" (QT_QPA_PLATFORM=%1)").arg(Variable("QT_QPA_PLATFORM"));
        }
        if (available.hasMatch()) {
            line += QStringLiteral("; installed: %1").arg(available.captured(1));
        }
        return line;
    }
    if (name == QLatin1String("xcb")) {
        const QString display = Variable("DISPLAY");
        if (display.isEmpty()) {
            return QStringLiteral(
                "cannot open a display: DISPLAY is not set (Korvel needs an X11 or Wayland "
                "desktop session)");
        }
        return QStringLiteral("cannot open the display %1: %2").arg(display, WhyNoXServer(display));
    }
    if (name == QLatin1String("wayland")) {
        QString display = Variable("WAYLAND_DISPLAY");
        if (display.isEmpty()) {
            display = QStringLiteral("wayland-0");
        }
        return QStringLiteral(
                   "cannot open the display %1: no Wayland compositor accepts a "
                   "connection there")
            .arg(display);
    }
    if (!name.isEmpty()) {
        return QStringLiteral(
                   "cannot open the display: the Qt platform plugin \"%1\" could not start")
            .arg(name);
    }
    // Not about the display at all: Qt's own first line.
    return QStringLiteral("cannot start: %1").arg(said.section(QLatin1Char('\n'), -1));
}

void FilterMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (IsSessionNotice(type, text)) {
        return;
    }
    if (!starting) {
        Forward(type, context, text);
        return;
    }
    if (type == QtFatalMsg) {
        // Qt would abort next. What it said before this belongs to the same failure.
        QString said;
        for (const HeldMessage& message : held) {
            said += message.text + QLatin1Char('\n');
        }
        said += text;
        std::fprintf(stderr, "korvel: %s\n", qPrintable(NoDisplayLine(said)));
        std::fflush(stderr);
        std::_Exit(1);
    }
    held.push_back({type, QByteArray(context.category), text});
}

}  // namespace

void FilterQtMessages() {
    starting = true;
    qtHandler = qInstallMessageHandler(FilterMessage);
}

void StartFinished() {
    starting = false;
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        Forward(message.type, context, message.text);
    }
    held.clear();
}

}  // namespace korvel::ui
