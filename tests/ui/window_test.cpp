// The window as the user meets it: controls in their places, the Load event's lists, the
// length limits, the Tab order, and keys that must do nothing.
#include <QApplication>
#include <QGroupBox>
#include <QLocale>
#include <QScreen>
#include <QTest>

#include "support.h"
#include "ui/program.h"
#include "window_test.h"

namespace korvel::ui::test {

void WindowTest::init() {
    window_ = OpenWindow();
    QVERIFY(window_ != nullptr);
}

void WindowTest::cleanup() {
    window_.reset();
}

void WindowTest::windowSettings() {
    QCOMPARE(window_->objectName(), QStringLiteral("Form1"));
    QCOMPARE(window_->windowTitle(), QStringLiteral("Korvel"));
    QCOMPARE(window_->size(), QSize(479, 224));
    QCOMPARE(window_->minimumSize(), QSize(479, 224));
    QCOMPARE(window_->maximumSize(), QSize(479, 224));

    const Qt::WindowFlags flags = window_->windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));

    // Centred on the screen's available area.
    const QRect area = window_->screen()->availableGeometry();
    const QPoint offset = window_->frameGeometry().center() - area.center();
    QVERIFY2(offset.manhattanLength() <= 2, "the window is not centred");

    const QList<QSize> sizes = window_->windowIcon().availableSizes();
    QVERIFY(sizes.contains(QSize(32, 32)));
    QVERIFY(sizes.contains(QSize(16, 16)));

    QCOMPARE(QApplication::applicationName(), QStringLiteral("Korvel"));
    QCOMPARE(QApplication::applicationVersion(), QStringLiteral("2.03"));
    QCOMPARE(QLocale().language(), QLocale::Chinese);
    QCOMPARE(QLocale().territory(), QLocale::China);
}

void WindowTest::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");  // pixels, in the parent
    QTest::addColumn<QString>("text");

    // 15 twips to the pixel, rounded to the nearest pixel.
    QTest::newRow("Picture1") << "Picture1"
                              << "korvel::ui::ResultPanel"
                              << "Form1" << QRect(240, 8, 225, 177) << "";
    // Inside the panel's two-pixel border.
    QTest::newRow("Picture2") << "Picture2"
                              << "QLabel"
                              << "Picture1" << QRect(2, 2, 224, 180) << "";
    QTest::newRow("Command1") << "Command1"
                              << "QPushButton"
                              << "Form1" << QRect(296, 192, 73, 25) << "计算功率";
    QTest::newRow("Command2") << "Command2"
                              << "QPushButton"
                              << "Form1" << QRect(376, 192, 73, 25) << "退 出";
    QTest::newRow("Frame2") << "Frame2"
                            << "QGroupBox"
                            << "Form1" << QRect(280, 181, 177, 41) << "";
    QTest::newRow("Frame1") << "Frame1"
                            << "QGroupBox"
                            << "Form1" << QRect(120, 0, 105, 185) << "";
    QTest::newRow("Combo2") << "Combo2"
                            << "QComboBox"
                            << "Form1" << QRect(128, 16, 89, 20) << "";
    QTest::newRow("Combo1") << "Combo1"
                            << "QComboBox"
                            << "Form1" << QRect(128, 45, 89, 20) << "";
    QTest::newRow("Combo3") << "Combo3"
                            << "QComboBox"
                            << "Frame1" << QRect(8, 72, 89, 20) << "";
    QTest::newRow("Text1") << "Text1"
                           << "QLineEdit"
                           << "Form1" << QRect(128, 96, 89, 23) << "";
    QTest::newRow("Text2") << "Text2"
                           << "QLineEdit"
                           << "Form1" << QRect(128, 123, 89, 23) << "";
    QTest::newRow("Text3") << "Text3"
                           << "QLineEdit"
                           << "Form1" << QRect(128, 151, 89, 23) << "";
    QTest::newRow("Label4") << "Label4"
                            << "QLabel"
                            << "Form1" << QRect(16, 24, 105, 17) << "带    宽 ( mm )：";
    QTest::newRow("Label2") << "Label2"
                            << "QLabel"
                            << "Form1" << QRect(16, 48, 105, 17) << "带    速 (m/s )：";
    QTest::newRow("Label8") << "Label8"
                            << "QLabel"
                            << "Form1" << QRect(16, 72, 113, 25) << "电筒直径 ( mm )：";
    QTest::newRow("Label1") << "Label1"
                            << "QLabel"
                            << "Form1" << QRect(8, 104, 113, 25) << " 水平投影长 (mm)：";
    QTest::newRow("Label3") << "Label3"
                            << "QLabel"
                            << "Form1" << QRect(16, 136, 105, 17) << "输 送  量 (h/t)：";
    QTest::newRow("Label5") << "Label5"
                            << "QLabel"
                            << "Form1" << QRect(16, 168, 105, 17) << "提升高度 ( mm )：";
    QTest::newRow("Label7") << "Label7"
                            << "QLabel"
                            << "Form1" << QRect(16, 200, 233, 17) << "Korvel 2.03 · 电滚功率计算";
}

void WindowTest::controls() {
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    auto* control = window_->findChild<QWidget*>(name);
    QVERIFY2(control != nullptr, qPrintable(name));
    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), className);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), geometry);
    if (auto* label = qobject_cast<QLabel*>(control); label != nullptr && name != "Picture2") {
        QCOMPARE(label->text(), text);
        QVERIFY(!label->wordWrap());
        QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignTop);
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        QCOMPARE(button->text(), text);
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        QVERIFY(combo->isEditable());
        QCOMPARE(combo->insertPolicy(), QComboBox::NoInsert);
        QVERIFY(combo->completer() == nullptr);
    } else if (auto* frame = qobject_cast<QGroupBox*>(control)) {
        QVERIFY(frame->title().isEmpty());
        QCOMPARE(frame->focusPolicy(), Qt::NoFocus);
    }
}

void WindowTest::colours() {
    QCOMPARE(Control<QLabel>(*window_, "Label7")->palette().color(QPalette::WindowText),
             QColor(0, 0, 192));
    const QPalette panel = window_->Panel().palette();
    QCOMPARE(panel.color(QPalette::Window), QColor(0, 255, 0));
    QCOMPARE(panel.color(QPalette::WindowText), QColor(255, 0, 0));
}

void WindowTest::stacking() {
    // Qt paints siblings in the order of the children list: last is in front.
    QStringList backToFront;
    for (QObject* child : window_->children()) {
        if (child->isWidgetType() && !child->objectName().isEmpty()) {
            backToFront.append(child->objectName());
        }
    }
    const QStringList labels = {"Label4", "Label2", "Label8", "Label1",
                                "Label3", "Label5", "Label7"};
    QCOMPARE(backToFront.size(), labels.size() + 10);
    // The labels lie behind every other control, in any order among themselves.
    for (const QString& label : labels) {
        QVERIFY2(backToFront.indexOf(label) < labels.size(), qPrintable(label));
    }
    const QStringList order = backToFront.mid(labels.size());
    const QStringList expected = {"Frame2", "Frame1", "Text1",    "Combo1",   "Text2",
                                  "Combo2", "Text3",  "Command1", "Command2", "Picture1"};
    QCOMPARE(order, expected);
    QCOMPARE(Control<QWidget>(*window_, "Picture2")->parentWidget(), &window_->Panel());
}

void WindowTest::loadLists_data() {
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("Combo1 speeds")
        << "Combo1" << QStringList{"0.8", "1.25", "1.6", "2.0", "2.5", "3.15", "4.0", "5.0", "6.5"};
    QTest::newRow("Combo2 widths")
        << "Combo2" << QStringList{"500", "650", "800", "1000", "1200", "1400", "1600", "1800"};
    QTest::newRow("Combo3 diameters")
        << "Combo3" << QStringList{"400", "500", "630", "800", "1000", "1200"};
}

void WindowTest::loadLists() {
    QFETCH(QString, combo);
    QFETCH(QStringList, items);
    auto* box = window_->findChild<QComboBox*>(combo);
    QStringList listed;
    for (int i = 0; i < box->count(); ++i) {
        listed.append(box->itemText(i));
    }
    QCOMPARE(listed, items);
    QCOMPARE(box->currentIndex(), -1);
    QCOMPARE(box->currentText(), QString());
}

void WindowTest::fieldsStartEmpty() {
    for (const char* name : {"Text1", "Text2", "Text3"}) {
        QCOMPARE(Control<QLineEdit>(*window_, name)->text(), QString());
    }
    QVERIFY(window_->Logo().isVisible());
    QVERIFY(!window_->Panel().Kept().has_value());
}

void WindowTest::lengthLimits_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("limit");
    QTest::newRow("Text1") << "Text1" << 6;
    QTest::newRow("Text2") << "Text2" << 4;
    QTest::newRow("Text3") << "Text3" << 6;
    QTest::newRow("Combo2 unlimited") << "Combo2" << -1;
    QTest::newRow("Combo1 unlimited") << "Combo1" << -1;
    QTest::newRow("Combo3 unlimited") << "Combo3" << -1;
}

void WindowTest::lengthLimits() {
    QFETCH(QString, name);
    QFETCH(int, limit);
    QWidget* control = window_->findChild<QWidget*>(name);
    QLineEdit* field = qobject_cast<QLineEdit*>(control);
    if (field == nullptr) {
        field = qobject_cast<QComboBox*>(control)->lineEdit();
    }
    const QString typed = QStringLiteral("1234567890123");
    field->setFocus();
    QTest::keyClicks(field, typed);
    QCOMPARE(field->text(), limit < 0 ? typed : typed.left(limit));
}

void WindowTest::comboTextIsReadAsTyped() {
    // A typed "1" must not be completed to "1.25" from the list, and Enter adds nothing.
    auto* speed = Control<QComboBox>(*window_, "Combo1");
    speed->lineEdit()->setFocus();
    QTest::keyClicks(speed->lineEdit(), "1");
    QCOMPARE(speed->currentText(), QStringLiteral("1"));
    QTest::keyClick(speed->lineEdit(), Qt::Key_Return);
    QCOMPARE(speed->count(), 9);
    QCOMPARE(speed->currentText(), QStringLiteral("1"));

    auto* width = Control<QComboBox>(*window_, "Combo2");
    width->lineEdit()->setFocus();
    QTest::keyClicks(width->lineEdit(), "900");
    QTest::keyClick(width->lineEdit(), Qt::Key_Enter);
    QCOMPARE(width->count(), 8);
    QCOMPARE(width->currentText(), QStringLiteral("900"));
    QCOMPARE(width->findText("900"), -1);
}

void WindowTest::pickingAnItemFillsTheField() {
    auto* diameter = Control<QComboBox>(*window_, "Combo3");
    diameter->setCurrentIndex(2);
    QCOMPARE(diameter->currentText(), QStringLiteral("630"));
}

namespace {

// The control that holds the focus: a combo box's line edit counts as the combo box.
QString FocusedName() {
    QWidget* focused = QApplication::focusWidget();
    while (focused != nullptr && focused->objectName().isEmpty()) {
        focused = focused->parentWidget();
    }
    return focused != nullptr ? focused->objectName() : QString();
}

}  // namespace

void WindowTest::focusStartsInText1() {
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QCOMPARE(FocusedName(), QStringLiteral("Text1"));
}

void WindowTest::tabOrder() {
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    const QStringList withLogo = {"Combo2",   "Combo1",   "Text2",  "Text3",    "Command1",
                                  "Command2", "Picture1", "Combo3", "Picture2", "Text1"};
    for (const QString& next : withLogo) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(FocusedName(), next);
    }
    // Once the logo is hidden, Tab goes from Combo3 back to Text1.
    window_->Logo().hide();
    const QStringList withoutLogo = {"Combo2",   "Combo1",   "Text2",  "Text3", "Command1",
                                     "Command2", "Picture1", "Combo3", "Text1"};
    for (const QString& next : withoutLogo) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(FocusedName(), next);
    }
}

void WindowTest::enterAndEscapeDoNothing_data() {
    QTest::addColumn<QString>("field");
    for (const char* name : {"Text1", "Text2", "Text3", "Combo1", "Combo2", "Combo3"}) {
        QTest::newRow(name) << name;
    }
}

void WindowTest::enterAndEscapeDoNothing() {
    QFETCH(QString, field);
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QWidget* control = window_->findChild<QWidget*>(field);
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        control = combo->lineEdit();
    }
    control->setFocus();
    QTest::keyClicks(control, "800");
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(control, key);
        QVERIFY2(window_->Logo().isVisible(), "a key started a calculation");
        QVERIFY(!window_->Panel().Kept().has_value());
        QVERIFY2(window_->isVisible(), "a key closed the window");
    }
}

}  // namespace korvel::ui::test
