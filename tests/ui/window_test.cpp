// The window as the user meets it: controls in their places, the Load event's lists, the
// length limits, the Tab order, keys that must do nothing, Enter on a button and the wheel.
#include "window_test.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLocale>
#include <QScreen>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>

#include "ui/program.h"

namespace korvel::ui::test {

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
    QCOMPARE(QApplication::applicationVersion(), QStringLiteral(KORVEL_VERSION));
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
                            << "Form1" << QRect(16, 200, 233, 17)
                            << "Korvel " KORVEL_VERSION " · 电滚功率计算";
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
        // Enter on the focused button presses it; no button is the default one.
        QVERIFY(!button->isDefault());
        QVERIFY(button->autoDefault());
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

namespace {

enum class Entry { Typed, Pasted };

// The field a user types into: a text box, or a combo box's edit field.
QLineEdit* EditOf(const MainWindow& window, const QString& name) {
    QWidget* control = window.findChild<QWidget*>(name);
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        return combo->lineEdit();
    }
    return qobject_cast<QLineEdit*>(control);
}

// Types a text one key per code point, as a keyboard or an input method hands characters
// over; QTest::keyClicks takes Latin-1 only.
void TypeKeys(QLineEdit& field, const QString& text) {
    for (const char32_t codePoint : text.toUcs4()) {
        QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_unknown, QString::fromUcs4(&codePoint, 1),
                            Qt::NoModifier);
    }
}

bool HasLoneSurrogate(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        } else if (text[i].isSurrogate()) {
            return true;
        }
    }
    return false;
}

}  // namespace

void WindowTest::lengthLimits_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("before");  // in the field, cursor at its end
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");
    const QString digits = QStringLiteral("1234567890123");
    // Limits count whole characters: an emoji outside the Basic Multilingual Plane is one
    // character of two UTF-16 units.
    const QString emoji = QStringLiteral("\U0001F600");
    QTest::newRow("Text1 typed, 6") << "Text1"
                                    << "" << false << digits << "123456";
    QTest::newRow("Text2 typed, 4") << "Text2"
                                    << "" << false << digits << "1234";
    QTest::newRow("Text3 typed, 6") << "Text3"
                                    << "" << false << digits << "123456";
    QTest::newRow("Text1 pasted, 6") << "Text1"
                                     << "" << true << digits << "123456";
    QTest::newRow("Text1 pasted emoji at the limit")
        << "Text1"
        << "" << true << QStringLiteral("800电滚") + emoji + QStringLiteral("…")
        << QStringLiteral("800电滚") + emoji;
    QTest::newRow("Text1 pasted emoji past the limit")
        << "Text1"
        << "" << true << QStringLiteral("80000电") + emoji << QStringLiteral("80000电");
    QTest::newRow("Text2 pasted emoji only")
        << "Text2"
        << "" << true << emoji.repeated(6) << emoji.repeated(4);
    QTest::newRow("Text3 pasted behind text")
        << "Text3"
        << "12" << true << emoji.repeated(6) << QStringLiteral("12") + emoji.repeated(4);
    QTest::newRow("Text2 full, a key refused") << "Text2"
                                               << "1234" << false << "5"
                                               << "1234";
    QTest::newRow("Text2 full, an emoji refused")
        << "Text2"
        << "123" << true << emoji + emoji << QStringLiteral("123") + emoji;
    // And characters as the user sees them: a letter with a combining accent, a flag of two
    // regional indicators, a family of four people joined by zero-width joiners.
    const QString accented = QStringLiteral("e\u0301");
    const QString flag = QStringLiteral("\U0001F1E8\U0001F1F3");
    const QString family =
        QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
    QTest::newRow("Text1 pasted accented letters")
        << "Text1"
        << "" << true << accented.repeated(8) << accented.repeated(6);
    QTest::newRow("Text2 pasted accented letters, no accent cut off")
        << "Text2"
        << "" << true << QStringLiteral("12") + accented.repeated(3)
        << QStringLiteral("12") + accented.repeated(2);
    QTest::newRow("Text2 pasted flags, no half flag")
        << "Text2"
        << "" << true << flag.repeated(5) << flag.repeated(4);
    QTest::newRow("Text3 pasted flags behind text")
        << "Text3"
        << "1234" << true << flag.repeated(3) << QStringLiteral("1234") + flag.repeated(2);
    QTest::newRow("Text2 a family is one character")
        << "Text2"
        << "12" << true << family + family + family << QStringLiteral("12") + family + family;
    QTest::newRow("Text1 full, a family refused whole")
        << "Text1"
        << "12345" << true << QStringLiteral("6") + family << QStringLiteral("123456");
    QTest::newRow("Combo2 unlimited") << "Combo2"
                                      << "" << false << digits << digits;
    QTest::newRow("Combo1 unlimited, pasted")
        << "Combo1"
        << "" << true << emoji.repeated(20) << emoji.repeated(20);
    QTest::newRow("Combo3 unlimited") << "Combo3"
                                      << "" << false << digits << digits;
}

void WindowTest::lengthLimits() {
    QFETCH(QString, name);
    QFETCH(QString, before);
    QFETCH(bool, paste);
    QFETCH(QString, text);
    QFETCH(QString, after);
    QLineEdit* field = EditOf(*window_, name);
    QVERIFY(field != nullptr);
    field->setFocus();
    TypeKeys(*field, before);
    QCOMPARE(field->text(), before);
    if (paste) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    } else {
        TypeKeys(*field, text);
    }
    QCOMPARE(field->text(), after);
    QVERIFY2(!HasLoneSurrogate(field->text()), "half an emoji is left in the field");
}

void WindowTest::invisibleFormatCharactersAreDropped_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const QString family =
        QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
    // Each range's first and last character, and the ones between for the short ranges.
    const struct {
        const char* gloss;
        QString character;
    } invisible[] = {
        {"zero-width space", QStringLiteral("\u200B")},
        {"zero-width joiner", QStringLiteral("\u200D")},
        {"right-to-left mark", QStringLiteral("\u200F")},
        {"left-to-right embedding", QStringLiteral("\u202A")},
        {"right-to-left override", QStringLiteral("\u202E")},
        {"word joiner", QStringLiteral("\u2060")},
        {"invisible plus", QStringLiteral("\u2064")},
        {"byte order mark", QStringLiteral("\uFEFF")},
    };
    for (const char* name : {"Text1", "Combo2"}) {
        for (const auto& [gloss, character] : invisible) {
            QTest::addRow("%s %s pasted", name, gloss)
                << name << true << QStringLiteral("50") + character + QStringLiteral("000")
                << "50000";
        }
    }
    QTest::newRow("Text2 typed between digits")
        << "Text2" << false << QStringLiteral("\u200B2\u200C0\u20620\uFEFF") << "200";
    QTest::newRow("Combo1 typed around the point")
        << "Combo1" << false << QStringLiteral("1\u202D.\u202C6") << "1.6";
    // The limit counts what is left: six digits fit, however many invisible ones came along.
    QTest::newRow("Text3 pasted, the limit counts what stays")
        << "Text3" << true << QStringLiteral("5\u200B0\u200B0\u200B0\u200B0\u200B0\u200B7")
        << "500000";
    // All else stays: a no-break space, a soft hyphen, a directional isolate, and the
    // zero-width joiners inside a family emoji, which make it one character.
    QTest::newRow("Combo3 others kept")
        << "Combo3" << true << QStringLiteral("5\u00A00\u00AD0\u2066") + family
        << QStringLiteral("5\u00A00\u00AD0\u2066") + family;
    QTest::newRow("Text2 a joiner outside an emoji goes")
        << "Text2" << true << QStringLiteral("\U0001F468\u200D1\u200D") + family
        << QStringLiteral("\U0001F4681") + family;
}

// What a field shows is what it holds: the invisible characters never arrive, typed or
// pasted, and the cursor stays after what was entered.
void WindowTest::invisibleFormatCharactersAreDropped() {
    QFETCH(QString, name);
    QFETCH(bool, paste);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QLineEdit* field = EditOf(*window_, name);
    QVERIFY(field != nullptr);
    field->setFocus();
    if (paste) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    } else {
        TypeKeys(*field, text);
    }
    QCOMPARE(field->text(), shown);
    QCOMPARE(field->cursorPosition(), int(shown.size()));
}

// The worked example pasted with an invisible character in every field gives the worked
// example's result, not the missing-parameters message or a result for 0.
void WindowTest::invisibleCharactersDoNotChangeTheResult() {
    TypeFields(*window_, WorkedExample());
    ClickCalculate(*window_);
    const PanelOutcome plain = *window_->Panel().Kept();
    for (const char* name : {"Combo2", "Combo1", "Combo3", "Text1", "Text2", "Text3"}) {
        QLineEdit* field = EditOf(*window_, name);
        const QString value = field->text();
        field->setFocus();
        field->selectAll();
        QGuiApplication::clipboard()->setText(QStringLiteral("\uFEFF") + value.left(1) +
                                              QStringLiteral("\u200B") + value.mid(1) +
                                              QStringLiteral("\u202C"));
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field->text(), value);
    }
    ClickCalculate(*window_);
    QCOMPARE(*window_->Panel().Kept(), plain);
    QCOMPARE(window_->Panel().Layout().lines.size(), size_t(3));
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

void WindowTest::enterAndEscapeInAFieldDoNothing_data() {
    QTest::addColumn<QString>("field");
    for (const char* name : {"Text1", "Text2", "Text3", "Combo1", "Combo2", "Combo3"}) {
        QTest::newRow(name) << name;
    }
}

void WindowTest::enterAndEscapeInAFieldDoNothing() {
    QFETCH(QString, field);
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QLineEdit* control = EditOf(*window_, field);
    control->setFocus();
    QTest::keyClicks(control, "800");
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(control, key);
        QVERIFY2(window_->Logo().isVisible(), "a key in a field started a calculation");
        QVERIFY(!window_->Panel().Kept().has_value());
        QVERIFY2(window_->isVisible(), "a key in a field closed the window");
    }
}

void WindowTest::enterOnTheFocusedButtonPressesIt_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter);
    QTest::newRow("space") << int(Qt::Key_Space);
}

// Enter on 计算功率 calculates, as a click would; Esc on it closes nothing. (Enter on 退 出
// ends the program: the start-up test runs that in a process of its own.)
void WindowTest::enterOnTheFocusedButtonPressesIt() {
    QFETCH(int, key);
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    TypeFields(*window_, WorkedExample());
    auto* calculate = Control<QPushButton>(*window_, "Command1");
    // Reached as a user reaches it: Tab from the last field.
    QTest::keyClick(Control<QLineEdit>(*window_, "Text3"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), calculate);
    QTest::keyClick(calculate, Qt::Key_Escape);
    QVERIFY2(window_->isVisible(), "Esc on the button closed the window");
    QVERIFY2(window_->Logo().isVisible(), "Esc on the button started a calculation");

    QTest::keyClick(calculate, Qt::Key(key));
    QVERIFY2(!window_->Logo().isVisible(), "the key on the focused button pressed nothing");
    const auto& kept = window_->Panel().Kept();
    QVERIFY(kept.has_value());
    QCOMPARE(kept->steps.size(), size_t(8));
    QCOMPARE(QString::fromUtf8(std::string_view(kept->steps[3].text).data(),
                               qsizetype(std::string_view(kept->steps[3].text).size())),
             WorkedExampleLines()[0]);
}

void WindowTest::wheelOverAnUnfocusedListChangesNothing_data() {
    QTest::addColumn<QString>("combo");
    QTest::addColumn<int>("picked");  // the list item in the field before the wheel turns
    QTest::newRow("Combo2 width") << "Combo2" << 2;
    QTest::newRow("Combo1 speed") << "Combo1" << 2;
    QTest::newRow("Combo3 diameter") << "Combo3" << 1;
}

// One notch of the wheel over a combo box while the focus is in Text1 changes neither its
// value nor the focus; once the combo box has the focus, the wheel steps through its list.
void WindowTest::wheelOverAnUnfocusedListChangesNothing() {
    QFETCH(QString, combo);
    QFETCH(int, picked);
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    auto* box = window_->findChild<QComboBox*>(combo);
    box->setCurrentIndex(picked);
    const QString before = box->currentText();
    auto* length = Control<QLineEdit>(*window_, "Text1");
    length->setFocus();
    QCOMPARE(QApplication::focusWidget(), length);

    // As the window system delivers it: to the window, which hands it to the widget under
    // the pointer, so that Qt's focus-on-wheel and its delivery rules take part. Over the
    // edit part and over the arrow part of the combo box.
    const auto turnWheel = [this, box](QPoint inBox) {
        const QPointF position = box->mapTo(window_.get(), inBox);
        QWheelEvent notch(position, window_->mapToGlobal(position), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&notch);
        QApplication::sendEvent(window_->windowHandle(), &notch);
    };
    const QPoint editPart(box->width() / 3, box->height() / 2);
    const QPoint arrowPart(box->width() - 6, box->height() / 2);
    for (QPoint where : {editPart, arrowPart}) {
        turnWheel(where);
        QCOMPARE(box->currentText(), before);
        QVERIFY2(QApplication::focusWidget() == length, "the wheel took the focus from Text1");
    }

    box->setFocus(Qt::TabFocusReason);
    turnWheel(arrowPart);
    QCOMPARE(box->currentText(), box->itemText(picked + 1));
}

}  // namespace korvel::ui::test
