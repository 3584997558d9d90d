/*
 * Tests the panel's context menu by sending a right-click event to whatever widget lies at the
 * panel's centre and reading the popup that opens. Items are found by their position in
 * form::kPanelMenu, so the menu's actions must keep that table's order. Each test types fields
 * into the fixture's window, clicks Calculate, then opens the menu and triggers an item. The sheet
 * test swaps the browser for a lambda that only records the path.
 */
#include "menu_test.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTest>
#include <string>

#include "form/panel_menu.h"

namespace korvel::ui::test {
namespace {

// A right click in the middle of the panel, delivered to whatever lies there (the logo before
// the first click), as the window system delivers it; the menu that opens.
QMenu* RightClickPanel(MainWindow& window) {
    ResultPanel& panel = window.Panel();
    const QPoint at = panel.rect().center();
    // A hidden child at the centre does not take the event, so the panel gets it.
    QWidget* target =
        panel.childAt(at) != nullptr && panel.childAt(at)->isVisible() ? panel.childAt(at) : &panel;
    // The event's position is in the target's coordinates and its global position is taken from
    // the panel, so both name the same point.
    QContextMenuEvent event(QContextMenuEvent::Mouse, target->mapFrom(&panel, at),
                            panel.mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    // Null when no popup opened; every caller checks it.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The action at the same index as the command's row in kPanelMenu; nullptr if the command has no
// row or the menu has fewer actions. Callers trigger the result unchecked.
QAction* Item(QMenu& menu, form::PanelCommand command) {
    for (std::size_t i = 0; i < form::kPanelMenu.size(); ++i) {
        if (form::kPanelMenu[i].command == command) {
            return menu.actions().value(static_cast<qsizetype>(i));
        }
    }
    return nullptr;
}

// Each line ends with a newline, the last one too: {"a", "b"} gives "a\nb\n".
QString Joined(const QStringList& lines) {
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace

void MenuTest::rightClickShowsTheItemsOffBeforeAClick() {
    QMenu* menu = RightClickPanel(*window_);
    QVERIFY(menu != nullptr);
    QCOMPARE(menu->actions().size(), static_cast<qsizetype>(form::kPanelMenu.size()));
    for (std::size_t i = 0; i < form::kPanelMenu.size(); ++i) {
        const QAction& action = *menu->actions()[static_cast<qsizetype>(i)];
        QCOMPARE(action.text(),
                 QString::fromUtf8(form::kPanelMenu[i].text.data(),
                                   static_cast<qsizetype>(form::kPanelMenu[i].text.size())));
        // Every item is checked, not only the first.
        QVERIFY2(!action.isEnabled(), "nothing to copy or sheet before the first click");
    }
    QCOMPARE(menu->actions()[0]->shortcut(), QKeySequence(QKeySequence::Copy));
    menu->close();
    TypeFields(*window_, WorkedExample());
    ClickCalculate(*window_);
    menu = RightClickPanel(*window_);
    QVERIFY(menu != nullptr);
    for (QAction* action : menu->actions()) {
        QVERIFY(action->isEnabled());
    }
    menu->close();
}

void MenuTest::copyResultCopiesThePanelsLines_data() {
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QString>("copied");
    QTest::newRow("worked example") << WorkedExample() << Joined(WorkedExampleLines());
    Fields limit = WorkedExample();
    limit.capacity = QStringLiteral("400");
    QTest::newRow("a limit message") << limit << QStringLiteral("此规格输送量不大于397T\n");
    Fields empty = WorkedExample();
    empty.lift.clear();
    QTest::newRow("an empty field") << empty << QStringLiteral("参数不全，请重输\n");
}

void MenuTest::copyResultCopiesThePanelsLines() {
    QFETCH(Fields, fields);
    QFETCH(QString, copied);
    // A known text beforehand, so a copy that never happens fails the comparison instead of
    // passing on stale clipboard contents.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    TypeFields(*window_, fields);
    ClickCalculate(*window_);
    QMenu* menu = RightClickPanel(*window_);
    QVERIFY(menu != nullptr);
    Item(*menu, form::PanelCommand::CopyResult)->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
}

void MenuTest::ctrlCCopiesTheResultButAFieldKeepsItsOwn() {
    TypeFields(*window_, WorkedExample());
    ClickCalculate(*window_);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    auto* button = Control<QPushButton>(*window_, "Command1");
    // With the button focused, Ctrl+C reaches the window's copy shortcut rather than a field.
    button->setFocus();
    QTest::keyClick(button, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), Joined(WorkedExampleLines()));
    // In a field, Ctrl+C copies what is selected there.
    auto* length = Control<QLineEdit>(*window_, "Text1");
    length->setFocus();
    length->selectAll();
    QTest::keyClick(length, Qt::Key_C, Qt::ControlModifier);
    // The worked example's length, which is what Text1 holds after TypeFields.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("50000"));
}

void MenuTest::sheetOpensTheLastClicksSheetFromATemporaryFile() {
    QString opened;
    // The opener records the path and reports success, so no browser is started.
    window_->SetSheetOpener([&opened](const QString& path) {
        opened = path;
        return true;
    });
    TypeFields(*window_, WorkedExample());
    ClickCalculate(*window_);
    Fields limit = WorkedExample();
    limit.capacity = QStringLiteral("400");
    TypeFields(*window_, limit);  // typed, not clicked: the sheet is the last click's
    QMenu* menu = RightClickPanel(*window_);
    QVERIFY(menu != nullptr);
    Item(*menu, form::PanelCommand::Sheet)->trigger();
    QVERIFY2(!opened.isEmpty(), "the sheet was handed to the browser");
    QVERIFY(QFileInfo(opened).fileName().startsWith(QStringLiteral("korvel-计算书-")));
    QVERIFY(opened.endsWith(QStringLiteral(".html")));
    QFile file(opened);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray sheet = file.readAll();
    file.close();
    // Removed before the comparisons, because a failing QCOMPARE returns and would leave the file
    // behind.
    QFile::remove(opened);
    const std::string date = QDate::currentDate().toString(Qt::ISODate).toStdString();
    // Built from the clicked worked example, not from the capacity of 400 typed afterwards.
    const std::string expected =
        form::SheetOfClick({"800", "1.6", "500", "50000", "200", "5000"}, date);
    QCOMPARE(sheet, QByteArray::fromStdString(expected));
    QVERIFY(sheet.contains("6.594877 kW"));
    QVERIFY(sheet.contains(QByteArray::fromStdString("<td>" + date + "</td>")));
}

}  // namespace korvel::ui::test
