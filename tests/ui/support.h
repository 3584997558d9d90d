// What the window tests share: the fixture that gives each test a fresh, shown window,
// typing into the six fields, clicking, and reading the result panel's pixels. The checks
// of pixels return what they found, so that a failing test says where and what.
#pragma once

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMetaType>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <memory>

#include "calc/panel_outcome.h"
#include "ui/main_window.h"
#include "ui/result_panel.h"

namespace korvel {
// How QCOMPARE prints an outcome: as Describe below.
char* toString(const PanelOutcome& outcome);
}  // namespace korvel

namespace korvel::ui::test {

// The six fields in the order a user fills them, top of the window down.
struct Fields {
    QString width;     // Combo2
    QString speed;     // Combo1
    QString diameter;  // Combo3
    QString length;    // Text1
    QString capacity;  // Text2
    QString lift;      // Text3
};

// An outcome in one line: its font, then its lines, e.g.
// 15 pt 宋体: 4 empty lines, "此规格输送量不大于397T"
QString Describe(const PanelOutcome& outcome);

// The worked example of the calculation and the three lines it shows.
Fields WorkedExample();
QStringList WorkedExampleLines();

// A window built, loaded and shown as the program does it, and exposed.
std::unique_ptr<MainWindow> OpenWindow();

// The base of the window test classes: each test function gets a fresh window, opened as
// the program opens it, in window_, and it is closed after the test.
class WindowFixture : public QObject {
    Q_OBJECT

  protected Q_SLOTS:
    void init();
    void cleanup();

  protected:
    std::unique_ptr<MainWindow> window_;
};

template <class Widget>
Widget* Control(const MainWindow& window, const char* name) {
    return window.findChild<Widget*>(QString::fromLatin1(name));
}

// Replaces each field's text by typing it with the keyboard.
void TypeFields(MainWindow& window, const Fields& fields);
void ClickCalculate(MainWindow& window);

// The panel's inner area, as drawn now, one image pixel per device pixel at scale 1.
QImage PanelInner(const MainWindow& window);

// Text ink: red enough and not green. Anti-aliased edges over the green ground mix the two.
bool IsInk(QRgb pixel);
bool IsGround(QRgb pixel);

// Rows [top, bottom) of the image. Each returns an empty text when the rows are as asked,
// else what is wrong and where, e.g. "no ink in rows 40 to 59".
QString ExpectInk(const QImage& image, int top, int bottom);
QString ExpectGround(const QImage& image, int top, int bottom);

// Fails the test with what such a check found, e.g. "worked example, line 4: no ink in
// rows 39 to 51 of the panel".
#define KORVEL_EXPECT(where, check)                                              \
    do {                                                                         \
        const QString failure_ = (check);                                        \
        if (!failure_.isEmpty()) {                                               \
            QFAIL(qPrintable(QString(where) + QStringLiteral(": ") + failure_)); \
        }                                                                        \
    } while (false)

}  // namespace korvel::ui::test

Q_DECLARE_METATYPE(korvel::ui::test::Fields)
Q_DECLARE_METATYPE(korvel::PanelOutcome)
