/*
 * Shared helpers of the window tests: one-line text forms of panel outcomes for failure messages,
 * the worked example turned from UTF-8 into QStrings, a window opened and exposed as the program
 * opens it, keyboard entry into the six fields, and pixel checks on the result panel.
 * WindowFixture::init opens a window through OpenWindow before each test and cleanup destroys it
 * after, so no test sees another's input. The pixel checks read an RGB32 grab from PanelInner and
 * return an empty string on success, otherwise a message naming the rows and, for the ground, the
 * first wrong pixel.
 */
#include "support.h"

#include <QTest>
#include <algorithm>
#include <string_view>

#include "tests/support/worked_example.h"
#include "ui/program.h"

namespace korvel {

char* toString(const PanelOutcome& outcome) {
    // QTest frees the returned text with delete[], so it must come from qstrdup rather than a
    // QByteArray's buffer.
    return qstrdup(ui::test::Describe(outcome).toUtf8().constData());
}

}  // namespace korvel

namespace korvel::ui::test {

QString Describe(const PanelOutcome& outcome) {
    QString text =
        QStringLiteral("%1 pt %2:")
            .arg(double(outcome.fontSize))
            .arg(QString::fromUtf8(outcome.fontFace.data(), qsizetype(outcome.fontFace.size())));
    QStringList parts;
    // Counts consecutive EmptyLine steps so a run collapses into one part, e.g. four in a row give
    // "4 empty lines".
    int empty = 0;
    const auto endEmptyRun = [&] {
        if (empty > 0) {
            parts.append(empty == 1 ? QStringLiteral("1 empty line")
                                    : QStringLiteral("%1 empty lines").arg(empty));
            empty = 0;
        }
    };
    for (const PrintStep& step : outcome.steps) {
        if (step.kind == StepKind::EmptyLine) {
            ++empty;
            continue;
        }
        endEmptyRun();
        const std::string_view line = step.text;
        QString part =
            QStringLiteral("\"%1\"").arg(QString::fromUtf8(line.data(), qsizetype(line.size())));
        // An indent of zero is left out, so only shifted lines carry "at indent".
        if (step.indent != 0) {
            part += QStringLiteral(" at indent %1").arg(step.indent);
        }
        parts.append(part);
    }
    // Flushes a run of empty lines that ends the outcome, which the loop never reaches.
    endEmptyRun();
    return text + QLatin1Char(' ') + parts.join(QStringLiteral(", "));
}

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

Fields WorkedExample() {
    const InputTexts& example = korvel::test::kWorkedExample;
    return {.width = FromUtf8(example.width),
            .speed = FromUtf8(example.speed),
            .diameter = FromUtf8(example.diameter),
            .length = FromUtf8(example.length),
            .capacity = FromUtf8(example.capacity),
            .lift = FromUtf8(example.lift)};
}

QStringList WorkedExampleLines() {
    QStringList lines;
    for (const std::string_view line : korvel::test::kWorkedExampleLines) {
        lines.append(FromUtf8(line));
    }
    return lines;
}

std::unique_ptr<MainWindow> OpenWindow() {
    auto window = CreateMainWindow();
    ShowMainWindow(*window);
    window->activateWindow();
    // A window that is not exposed in time yields null; init turns that into a failed test.
    if (!QTest::qWaitForWindowExposed(window.get())) {
        return nullptr;
    }
    return window;
}

void WindowFixture::init() {
    window_ = OpenWindow();
    QVERIFY2(window_ != nullptr, "the window did not open");
}

void WindowFixture::cleanup() {
    // Destroying the window here keeps its state and focus from reaching the next test.
    window_.reset();
}

namespace {

void TypeInto(QLineEdit& field, const QString& text) {
    field.setFocus(Qt::TabFocusReason);
    field.selectAll();
    // Select all, then Delete, empties the field, so the typed text replaces its contents instead
    // of being added to them.
    QTest::keyClick(&field, Qt::Key_Delete);
    QTest::keyClicks(&field, text);
}

// bottom is exclusive: top 40, bottom 60 gives "rows 40 to 59"; top 40, bottom 41 gives "row 40".
QString Rows(int top, int bottom) {
    return bottom - top == 1 ? QStringLiteral("row %1").arg(top)
                             : QStringLiteral("rows %1 to %2").arg(top).arg(bottom - 1);
}

}  // namespace

void TypeFields(MainWindow& window, const Fields& fields) {
    // Combo boxes are typed into through their line edits, in the top-down order of Fields.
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
    // The contents rect leaves out the panel's border, and RGB32 makes every pixel() read back as
    // 0xffRRGGBB.
    return panel.grab(panel.contentsRect()).toImage().convertToFormat(QImage::Format_RGB32);
}

bool IsInk(QRgb pixel) {
    return qRed(pixel) > 128 && qGreen(pixel) < 128 && qBlue(pixel) < 128;
}

bool IsGround(QRgb pixel) {
    // Only the colour bytes are compared, so the alpha byte is ignored; anti-aliased edge pixels
    // count as neither ground nor, unless red enough, ink.
    return (pixel & 0xffffff) == (qRgb(0, 255, 0) & 0xffffff);
}

QString ExpectInk(const QImage& image, int top, int bottom) {
    // The range is clamped to the image; if nothing is left, ExpectInk reports no ink while
    // ExpectGround succeeds.
    top = std::max(top, 0);
    bottom = std::min(bottom, image.height());
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (IsInk(image.pixel(x, y))) {
                return {};
            }
        }
    }
    return QStringLiteral("no ink in %1 of the panel").arg(Rows(top, bottom));
}

QString ExpectGround(const QImage& image, int top, int bottom) {
    top = std::max(top, 0);
    bottom = std::min(bottom, image.height());
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!IsGround(image.pixel(x, y))) {
                return QStringLiteral(
                           "%1 of the panel should be bare green, but pixel (%2, %3) is %4")
                    .arg(Rows(top, bottom))
                    .arg(x)
                    .arg(y)
                    .arg(QColor(image.pixel(x, y)).name());
            }
        }
    }
    return {};
}

}  // namespace korvel::ui::test
