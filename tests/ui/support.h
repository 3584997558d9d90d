// What the window tests share: a fresh, shown window per test, typing into the six fields,
// clicking, and reading the result panel's pixels.
#pragma once

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMetaType>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <memory>

#include "ui/main_window.h"
#include "ui/result_panel.h"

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

// The worked example of the calculation and the three lines it shows.
Fields WorkedExample();
QStringList WorkedExampleLines();

// A window built, loaded and shown as the program does it, and exposed.
std::unique_ptr<MainWindow> OpenWindow();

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
// Rows [top, bottom) of the image: whether any pixel is ink / every pixel is ground.
bool RowsHaveInk(const QImage& image, int top, int bottom);
bool RowsAreGround(const QImage& image, int top, int bottom);

}  // namespace korvel::ui::test

Q_DECLARE_METATYPE(korvel::ui::test::Fields)
