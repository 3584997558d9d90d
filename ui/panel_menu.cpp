/*
 * Connects the result panel's right click and the window's Ctrl+C to the commands in
 * form/panel_menu.h. The menu is rebuilt each time it is shown: each item is enabled by Available,
 * which checks the panel's kept outcome or the window's last texts, and a triggered item
 * dispatches through Run to CopyResult or OpenSheet. InstallPanelMenu also gives the window a
 * default sheet opener.
 */
#include "ui/panel_menu.h"

#include <QAction>
#include <QClipboard>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QString>
#include <QTemporaryFile>
#include <QUrl>
#include <string>

#include "form/panel_menu.h"
#include "ui/result_panel.h"

namespace korvel::ui {
namespace {

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Copying needs an outcome the panel keeps; the sheet needs the texts of a click. Any other
// command value falls through to false.
bool Available(const MainWindow& window, form::PanelCommand command) {
    switch (command) {
        case form::PanelCommand::CopyResult:
            return window.Panel().Kept().has_value();
        case form::PanelCommand::Sheet:
            return window.LastTexts().has_value();
    }
    return false;
}

void Run(MainWindow& window, form::PanelCommand command) {
    switch (command) {
        case form::PanelCommand::CopyResult:
            CopyResult(window);
            break;
        case form::PanelCommand::Sheet:
            OpenSheet(window);
            break;
    }
}

}  // namespace

void InstallPanelMenu(MainWindow& window) {
    ResultPanel& panel = window.Panel();
    panel.setContextMenuPolicy(Qt::CustomContextMenu);
    // The lambdas hold the window by reference, and the window is the connection's context, so
    // they are disconnected when the window goes.
    QObject::connect(
        &panel, &QWidget::customContextMenuRequested, &window,
        [&window, &panel](const QPoint& at) { ShowPanelMenu(window, panel.mapToGlobal(at)); });
    // A field with the focus takes Ctrl+C for its own selection before a window shortcut.
    auto* copy = new QShortcut(QKeySequence::Copy, &window);
    copy->setContext(Qt::WindowShortcut);
    QObject::connect(copy, &QShortcut::activated, &window, [&window] { CopyResult(window); });
    // An opener that is already set is kept; only an empty one gets the desktop's default handler.
    if (!window.GetSheetOpener()) {
        window.SetSheetOpener([](const QString& path) {
            return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        });
    }
}

QMenu* ShowPanelMenu(MainWindow& window, QPoint where) {
    auto* menu = new QMenu(&window);
    // With the window as parent and delete-on-close set, each popup frees itself, so repeated
    // right clicks do not pile up menus.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const form::PanelMenuItem& item : form::kPanelMenu) {
        QAction* action = menu->addAction(ToQString(item.text));
        if (!item.shortcut.empty()) {
            action->setShortcut(QKeySequence(ToQString(item.shortcut)));
        }
        action->setEnabled(Available(window, item.command));
        const form::PanelCommand command = item.command;
        QObject::connect(action, &QAction::triggered, &window,
                         [&window, command] { Run(window, command); });
    }
    menu->popup(where);
    return menu;
}

bool CopyResult(const MainWindow& window) {
    const std::optional<PanelOutcome>& outcome = window.Panel().Kept();
    if (!outcome) {
        return false;
    }
    QGuiApplication::clipboard()->setText(ToQString(form::CopiedText(*outcome)));
    return true;
}

bool OpenSheet(MainWindow& window) {
    if (!window.LastTexts()) {
        return false;
    }
    // The sheet is stamped with today's date in ISO form, year-month-day.
    const std::string sheet = form::SheetOfClick(
        *window.LastTexts(), QDate::currentDate().toString(Qt::ISODate).toStdString());
    // The browser opens the file after this returns: it stays in the temporary folder.
    QTemporaryFile file(QDir::tempPath() + "/" + ToQString(form::kSheetFilePrefix) + "XXXXXX.html");
    file.setAutoRemove(false);
    // A failed open, a short write or a failed flush removes the partial file and reports false,
    // so only a complete file is ever handed on.
    if (!file.open() ||
        file.write(sheet.data(), static_cast<qint64>(sheet.size())) !=
            static_cast<qint64>(sheet.size()) ||
        !file.flush()) {
        file.remove();
        return false;
    }
    file.close();
    // The file is closed first so its contents are on disk; fileName gives the path with the six
    // X's already replaced.
    return window.GetSheetOpener()(file.fileName());
}

}  // namespace korvel::ui
