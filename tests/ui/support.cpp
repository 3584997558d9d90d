#include "support.h"

#include <QTest>

#include "ui/program.h"

namespace korvel::ui::test {

Fields WorkedExample() {
    return {"800", "1.6", "500", "50000", "200", "5000"};
}

QStringList WorkedExampleLines() {
    return {QStringLiteral("电  滚  功  率 =  6.594877 (kw)"),
            QStringLiteral("电  滚  转  矩 =  958 (N·m)"),
            QStringLiteral("电滚园周驱动力 =  3833 (N)")};
}

std::unique_ptr<MainWindow> OpenWindow() {
    auto window = CreateMainWindow();
    ShowMainWindow(*window);
    window->activateWindow();
    if (!QTest::qWaitForWindowExposed(window.get())) {
        return nullptr;
    }
    return window;
}

namespace {

void TypeInto(QLineEdit& field, const QString& text) {
    field.setFocus(Qt::TabFocusReason);
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Delete);
    QTest::keyClicks(&field, text);
}

}  // namespace

void TypeFields(MainWindow& window, const Fields& fields) {
    TypeInto(*Control<QComboBox>(window, "Combo2")->lineEdit(), fields.width);
    TypeInto(*Control<QComboBox>(window, "Combo1")->lineEdit(), fields.speed);
    TypeInto(*Control<QComboBox>(window, "Combo3")->lineEdit(), fields.diameter);
    TypeInto(*Control<QLineEdit>(window, "Text1"), fields.length);
    TypeInto(*Control<QLineEdit>(window, "Text2"), fields.capacity);
    TypeInto(*Control<QLineEdit>(window, "Text3"), fields.lift);
}

void ClickCalculate(MainWindow& window) {
    QTest::mouseClick(Control<QPushButton>(window, "Command1"), Qt::LeftButton);
}

QImage PanelInner(const MainWindow& window) {
    ResultPanel& panel = window.Panel();
    return panel.grab(panel.contentsRect()).toImage().convertToFormat(QImage::Format_RGB32);
}

bool IsInk(QRgb pixel) {
    return qRed(pixel) > 128 && qGreen(pixel) < 128 && qBlue(pixel) < 128;
}

bool IsGround(QRgb pixel) {
    return (pixel & 0xffffff) == (qRgb(0, 255, 0) & 0xffffff);
}

bool RowsHaveInk(const QImage& image, int top, int bottom) {
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (IsInk(image.pixel(x, y))) {
                return true;
            }
        }
    }
    return false;
}

bool RowsAreGround(const QImage& image, int top, int bottom) {
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!IsGround(image.pixel(x, y))) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace korvel::ui::test
