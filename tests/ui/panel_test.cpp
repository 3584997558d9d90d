// The result panel after clicks: the logo goes and stays away, each outcome's lines appear
// in red on green where its font puts them, and nothing is left of an earlier outcome.
#include "panel_test.h"

#include <QFontMetricsF>
#include <QTest>
#include <cmath>

#include "support.h"

namespace korvel::ui::test {

namespace {

struct Expected {
    qreal pointSize = 0;
    QString face;
    // One entry per line, top down: empty for an empty line.
    QStringList lines;
    int indent = 0;  // of the message line
};

// The line height of an outcome's font, measured independently of the panel's code.
qreal LineHeight(const QWidget& panel, qreal pointSize, const QString& face) {
    QFont font(face);
    font.setPointSizeF(pointSize);
    return QFontMetricsF(font, &panel).lineSpacing();
}

}  // namespace

void PanelTest::logoCoversThePanelAtStart() {
    QLabel& logo = window_->Logo();
    QVERIFY(logo.isVisible());
    QCOMPARE(logo.pixmap().size(), QSize(257, 191));
    // The logo hides the green ground: the inner area is not all ground.
    const QImage inner = PanelInner(*window_);
    QVERIFY2(!ExpectGround(inner, 0, inner.height()).isEmpty(), "the panel shows bare green");
    // Its parts beyond the panel's inner area are cut off: the border keeps its shades.
    const QImage whole = window_->Panel().grab().toImage();
    const QRgb corner = whole.pixel(whole.width() - 1, whole.height() - 1);
    const QRgb border = whole.pixel(whole.width() - 1, whole.height() / 2);
    QCOMPARE(qGray(corner), qGray(border));
}

// The panel shows the top-left 221 x 173 pixels of the 257 x 191 logo: its subject and
// lettering lie there, and the part the panel cuts off is bare background.
void PanelTest::logoSubjectLiesInTheShownPart() {
    const QSize shown = window_->Panel().contentsRect().size();
    QCOMPARE(shown, QSize(221, 173));
    const QImage logo = window_->Logo().pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(logo.size(), QSize(257, 191));
    const QRgb background = logo.pixel(logo.width() - 1, logo.height() - 1);
    QRect drawn;
    for (int y = 0; y < logo.height(); ++y) {
        for (int x = 0; x < logo.width(); ++x) {
            if (logo.pixel(x, y) != background) {
                drawn |= QRect(x, y, 1, 1);
            }
        }
    }
    QVERIFY2(QRect(QPoint(0, 0), shown).contains(drawn),
             qPrintable(QStringLiteral("the logo's drawing spans (%1, %2) to (%3, %4), beyond the "
                                       "%5 x %6 pixels the panel shows")
                            .arg(drawn.left())
                            .arg(drawn.top())
                            .arg(drawn.right())
                            .arg(drawn.bottom())
                            .arg(shown.width())
                            .arg(shown.height())));
    // And it fills that part, not a corner of it.
    QVERIFY2(drawn.width() >= shown.width() * 3 / 4 && drawn.height() >= shown.height() * 3 / 4,
             qPrintable(QStringLiteral("the logo's drawing is only %1 x %2 pixels")
                            .arg(drawn.width())
                            .arg(drawn.height())));
}

void PanelTest::clickShowsOutcome_data() {
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<qreal>("pointSize");
    QTest::addColumn<QString>("face");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("indent");

    QTest::newRow("all fields empty")
        << Fields{} << 20.0 << "华文行楷" << QStringList{"", "", "参数不全，请重输"} << 1;
    QTest::newRow("only the diameter empty")
        << Fields{.width = "800",
                  .speed = "1.6",
                  .diameter = "",
                  .length = "50000",
                  .capacity = "200",
                  .lift = "5000"}
        << 20.0 << "华文行楷" << QStringList{"", "", "参数不全，请重输"} << 1;
    const QStringList result = WorkedExampleLines();
    QTest::newRow("worked example")
        << WorkedExample() << 10.0 << "宋体"
        << QStringList{"", "", "", result[0], "", result[1], "", result[2]} << 0;
    QTest::newRow("capacity limit")
        << Fields{.width = "800",
                  .speed = "1.6",
                  .diameter = "500",
                  .length = "50000",
                  .capacity = "398",
                  .lift = "5000"}
        << 15.0 << "宋体" << QStringList{"", "", "", "", "此规格输送量不大于397T"} << 0;
    QTest::newRow("speed limit") << Fields{.width = "1000",
                                           .speed = "4.5",
                                           .diameter = "500",
                                           .length = "50000",
                                           .capacity = "200",
                                           .lift = "5000"}
                                 << 13.0 << "宋体"
                                 << QStringList{"", "", "", "", "此规格带速应在4.0m/s内"} << 0;
    QTest::newRow("belt-width advice")
        << Fields{.width = "1600",
                  .speed = "1.6",
                  .diameter = "500",
                  .length = "50000",
                  .capacity = "200",
                  .lift = "5000"}
        << 15.0 << "宋体" << QStringList{"", "", "", "", "你还是用带宽1400的吧"} << 2;
    QTest::newRow("not supported")
        << Fields{.width = "1801",
                  .speed = "2.0",
                  .diameter = "500",
                  .length = "50000",
                  .capacity = "200",
                  .lift = "5000"}
        << 15.0 << "华文行楷" << QStringList{"", "", "", "", "此种规格，目前暂不支持"} << 0;
}

void PanelTest::clickShowsOutcome() {
    QFETCH(Fields, fields);
    QFETCH(qreal, pointSize);
    QFETCH(QString, face);
    QFETCH(QStringList, lines);
    QFETCH(int, indent);

    TypeFields(*window_, fields);
    ClickCalculate(*window_);
    QVERIFY(!window_->Logo().isVisible());

    // What the panel was told to draw.
    const auto& kept = window_->Panel().Kept();
    QVERIFY(kept.has_value());
    QCOMPARE(qreal(kept->fontSize), pointSize);
    QCOMPARE(QString::fromUtf8(kept->fontFace.data(), qsizetype(kept->fontFace.size())), face);
    QCOMPARE(qsizetype(kept->steps.size()), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QCOMPARE(QString::fromStdString(kept->steps[size_t(i)].text), lines[i]);
    }
    QCOMPARE(kept->steps.back().indent, indent);

    // What it drew: ink exactly in the bands of the text lines, ground everywhere else.
    const QImage inner = PanelInner(*window_);
    const qreal height = LineHeight(window_->Panel(), pointSize, face);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int top = int(std::floor(qreal(i) * height));
        const int bottom = int(std::ceil(qreal(i + 1) * height));
        if (lines[i].isEmpty()) {
            KORVEL_EXPECT(QStringLiteral("empty line %1").arg(i + 1),
                          ExpectGround(inner, top + 1, bottom - 1));
        } else {
            KORVEL_EXPECT(QStringLiteral("text line %1").arg(i + 1), ExpectInk(inner, top, bottom));
        }
    }
    const int end = int(std::ceil(qreal(lines.size()) * height));
    KORVEL_EXPECT("below the last line", ExpectGround(inner, end + 1, inner.height()));

    // The message starts at its indent: column n, each column one average character wide.
    QFont font(face);
    font.setPointSizeF(pointSize);
    const qreal indentX = (indent > 1 ? indent - 1 : 0) * QFontMetricsF(font).averageCharWidth();
    const int row0 = int(qreal(lines.size() - 1) * height);
    int firstInk = inner.width();
    for (int y = row0; y < std::min(inner.height(), int(row0 + height)); ++y) {
        for (int x = 0; x < firstInk; ++x) {
            if (IsInk(inner.pixel(x, y))) {
                firstInk = x;
            }
        }
    }
    QVERIFY2(firstInk >= int(indentX) - 1 && firstInk <= int(indentX + font.pointSizeF() / 2),
             qPrintable(
                 QStringLiteral("text starts at x = %1, indent at %2").arg(firstInk).arg(indentX)));
}

void PanelTest::secondClickLeavesNothingOfTheFirst() {
    TypeFields(*window_, WorkedExample());
    ClickCalculate(*window_);
    // Empty the diameter: the missing-parameters message replaces the three result lines.
    TypeFields(*window_, Fields{.width = "800",
                                .speed = "1.6",
                                .diameter = "",
                                .length = "50000",
                                .capacity = "200",
                                .lift = "5000"});
    ClickCalculate(*window_);

    const QImage inner = PanelInner(*window_);
    const qreal height = LineHeight(window_->Panel(), 20, "华文行楷");
    const int top = int(std::floor(2 * height));
    const int bottom = int(std::ceil(3 * height));
    KORVEL_EXPECT("above the message", ExpectGround(inner, 0, top - 1));
    KORVEL_EXPECT("the message", ExpectInk(inner, top, bottom));
    KORVEL_EXPECT("below the message", ExpectGround(inner, bottom + 1, inner.height()));
    QCOMPARE(window_->Panel().Kept()->steps.size(), size_t(3));
}

void PanelTest::logoNeverComesBack() {
    const Fields sequence[] = {Fields{}, WorkedExample(),
                               Fields{.width = "1600",
                                      .speed = "1.6",
                                      .diameter = "500",
                                      .length = "50000",
                                      .capacity = "200",
                                      .lift = "5000"},
                               Fields{}};
    for (const Fields& fields : sequence) {
        TypeFields(*window_, fields);
        ClickCalculate(*window_);
        QVERIFY(!window_->Logo().isVisible());
        QVERIFY(window_->Panel().isVisible());
        // No logo pixel is left: the top rows, above every outcome's first text line, are
        // bare ground.
        KORVEL_EXPECT("above the first line", ExpectGround(PanelInner(*window_), 0, 20));
    }
    window_->hide();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QVERIFY(!window_->Logo().isVisible());
}

void PanelTest::drawingSurvivesRepaint() {
    TypeFields(*window_, WorkedExample());
    ClickCalculate(*window_);
    const QImage before = PanelInner(*window_);
    KORVEL_EXPECT("the result lines", ExpectInk(before, 0, before.height()));
    // Hidden and shown again (as when covered or minimised and restored): the panel draws
    // the kept outcome again.
    window_->hide();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    window_->Panel().repaint();
    QCOMPARE(PanelInner(*window_), before);
}

void PanelTest::longLinesAreCutOffNotWrapped() {
    ResultPanel& panel = window_->Panel();
    PreparePanel(panel, window_->Logo());
    PanelOutcome outcome;
    outcome.fontSize = 15;
    outcome.fontFace = kFaceSongTi;
    std::string longLine;
    for (int i = 0; i < 20; ++i) {
        longLine += "规";
    }
    outcome.steps = {{StepKind::TextLine, longLine, 0},
                     {StepKind::EmptyLine, "", 0},
                     {StepKind::TextLine, "此", 0}};
    RenderOutcome(panel, outcome);

    const QImage inner = PanelInner(*window_);
    const qreal height = LineHeight(panel, 15, "宋体");
    // The first line reaches the right edge ...
    bool inkAtRightEdge = false;
    for (int y = 0; y < int(height); ++y) {
        inkAtRightEdge = inkAtRightEdge || IsInk(inner.pixel(inner.width() - 2, y)) ||
                         IsInk(inner.pixel(inner.width() - 4, y));
    }
    QVERIFY(inkAtRightEdge);
    // ... and does not continue on the next line, so the third line keeps its place.
    KORVEL_EXPECT("the empty line after the long one",
                  ExpectGround(inner, int(std::ceil(height)) + 1, int(2 * height) - 1));
    KORVEL_EXPECT("the third line", ExpectInk(inner, int(2 * height), int(3 * height)));
    // Nothing is drawn on the border: its right column keeps the system's shade.
    const QImage whole = panel.grab().toImage();
    for (int y = 0; y < whole.height(); ++y) {
        QVERIFY(!IsInk(whole.pixel(whole.width() - 1, y)));
        QVERIFY(!IsInk(whole.pixel(whole.width() - 2, y)));
    }
}

void PanelTest::linesBelowTheBottomAreCutOff() {
    ResultPanel& panel = window_->Panel();
    PreparePanel(panel, window_->Logo());
    PanelOutcome outcome;
    outcome.fontSize = 20;
    outcome.fontFace = kFaceXingKai;
    for (int i = 0; i < 12; ++i) {
        outcome.steps.push_back({StepKind::TextLine, "参数不全，请重输", 0});
    }
    RenderOutcome(panel, outcome);
    const QImage whole = panel.grab().toImage();
    const QRect inner = panel.contentsRect();
    for (int y = inner.bottom() + 1; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x) {
            QVERIFY2(!IsInk(whole.pixel(x, y)), "ink on the bottom border");
        }
    }
    KORVEL_EXPECT("the lowest rows",
                  ExpectInk(PanelInner(*window_), inner.height() - 8, inner.height()));
}

void PanelTest::calculationFaultIsShownAndWindowStays() {
    window_->SetCalculator(
        [](const InputTexts&) -> PanelOutcome { throw std::runtime_error("calculation fault"); });
    TypeFields(*window_, WorkedExample());
    ClickCalculate(*window_);
    QVERIFY(window_->isVisible());
    const auto& kept = window_->Panel().Kept();
    QVERIFY(kept.has_value());
    QCOMPARE(kept->fontSize, 15.0f);
    QCOMPARE(kept->fontFace, kFaceSongTi);
    QCOMPARE(kept->steps.size(), size_t(5));
    QCOMPARE(QString::fromStdString(kept->steps[4].text), QStringLiteral("计算出错，请检查输入"));
    const QImage inner = PanelInner(*window_);
    const qreal height = LineHeight(window_->Panel(), 15, "宋体");
    KORVEL_EXPECT("the four empty lines", ExpectGround(inner, 0, int(4 * height) - 1));
    KORVEL_EXPECT("the fault text", ExpectInk(inner, int(4 * height), int(5 * height)));
}

}  // namespace korvel::ui::test
