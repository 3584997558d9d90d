// Which installed face really draws the glyphs, and what its proportions do to the layout.
// QFontInfo only names a font's primary face; the glyph runs of the laid-out text name the
// face each glyph came from, so a face borrowing glyphs from an arbitrary fallback shows up
// here. The columns are measured on the laid-out text, the messages' fit on drawn pixels.
#include "font_test.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QSet>
#include <QTest>
#include <QTextLayout>
#include <cmath>
#include <string>
#include <string_view>

#include "calc/calculation.h"
#include "calc/limits.h"
#include "calc/messages.h"

namespace korvel::ui::test {

namespace {

// The faces the two requested names must be drawn in: made for GB 2312 text with 宋体's
// proportions.
const QString kSongStandIn = QStringLiteral("AR PL SungtiL GB");
const QString kKaiStandIn = QStringLiteral("AR PL KaitiM GB");
// Below a device pixel ratio of 1.5 text is crisp, and where this Song face carries its own
// bitmaps (11 to 16 px) it is taken first.
const QString kSongBitmapStandIn = QStringLiteral("AR PL UMing CN");
constexpr int kSongBitmapSmallest = 11;
constexpr int kSongBitmapLargest = 16;

bool IsCrisp(const QWidget& on) {
    return on.devicePixelRatioF() < 1.5;
}

// The face a requested name is drawn in, in `font` on the widget `on`.
QString StandInFor(std::string_view requested, const QFont& font, const QWidget& on) {
    if (requested == kFaceXingKai) {
        return kKaiStandIn;
    }
    const int pixels = QFontInfo(font).pixelSize();
    const bool bitmaps = pixels >= kSongBitmapSmallest && pixels <= kSongBitmapLargest;
    return IsCrisp(on) && bitmaps ? kSongBitmapStandIn : kSongStandIn;
}

// The colours of an image's pixels, each once.
QSet<QRgb> ColoursOf(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            colours.insert(image.pixel(x, y) & 0xffffff);
        }
    }
    return colours;
}

// Runs of image rows that hold any pixel other than `ground`, as [first, after last).
QList<QPair<int, int>> Bands(const QImage& image, QRgb ground) {
    QList<QPair<int, int>> bands;
    int start = -1;
    for (int y = 0; y <= image.height(); ++y) {
        bool ink = false;
        for (int x = 0; y < image.height() && x < image.width() && !ink; ++x) {
            ink = (image.pixel(x, y) & 0xffffff) != (ground & 0xffffff);
        }
        if (ink && start < 0) {
            start = y;
        } else if (!ink && start >= 0) {
            bands.append({start, y});
            start = -1;
        }
    }
    return bands;
}

// One line of text laid out in a font on a device, as the panel and the labels lay it out.
class LaidOutLine {
  public:
    LaidOutLine(const QString& text, const QFont& font, QPaintDevice* device)
        : layout_(text, font, device) {
        layout_.beginLayout();
        line_ = layout_.createLine();
        layout_.endLayout();
    }

    // The families of the glyph runs, in order, without repeats, in lower case (the engine
    // reports substituted families so).
    QStringList Families() const {
        QStringList families;
        for (const QGlyphRun& run : layout_.glyphRuns()) {
            const QString family = run.rawFont().familyName().toLower();
            if (!families.contains(family)) {
                families.append(family);
            }
        }
        return families;
    }

    // Where the character at `index` starts, from the line's start.
    qreal XOf(qsizetype index) const { return line_.cursorToX(int(index)); }

  private:
    QTextLayout layout_;
    QTextLine line_;
};

// One row for every outcome the panel can be told to draw, in an "outcome" column: the
// result lines, each message of the message table in its own layout, and each limit rule's
// message at the rule's size.
void AddRowForEveryOutcome() {
    QTest::addColumn<PanelOutcome>("outcome");
    const Fields example = WorkedExample();
    const std::string width = example.width.toStdString();
    const std::string speed = example.speed.toStdString();
    const std::string diameter = example.diameter.toStdString();
    const std::string length = example.length.toStdString();
    const std::string capacity = example.capacity.toStdString();
    const std::string lift = example.lift.toStdString();
    QTest::newRow("result lines") << CalculateOutcome({.width = width,
                                                       .speed = speed,
                                                       .diameter = diameter,
                                                       .length = length,
                                                       .capacity = capacity,
                                                       .lift = lift});
    for (const Message& message : kMessages) {
        // A capacity message exists only with a rule's limit: the rules below give them.
        if (message.id != MessageId::CapacityLimit) {
            QTest::newRow(std::string(message.gloss).c_str()) << MessageOutcome(message.id);
        }
    }
    for (const LimitRule& rule : kLimitRules) {
        QTest::addRow("rule %d", rule.number) << LimitOutcome(rule);
    }
}

// Draws an outcome on the window's panel as a click would, and returns where its lines went.
PanelLayout ShowOnPanel(MainWindow& window, const PanelOutcome& outcome) {
    PreparePanel(window.Panel(), window.Logo());
    RenderOutcome(window.Panel(), outcome);
    return window.Panel().Layout();
}

// The messages wider than the panel's 221-pixel inner width even at 宋体's proportions, at
// their size and face: cut at the right edge as laid out. The four four-digit capacity
// limits that stay at 15 pt (9 characters and 5 half-width ones, 230 px), and the Kai
// message of 12 characters (240 px).
const QStringList kMessagesWiderThanThePanel = {
    QStringLiteral("此规格输送量不大于1014T"), QStringLiteral("此规格输送量不大于1278T"),
    QStringLiteral("此规格输送量不大于1622T"), QStringLiteral("此规格输送量不大于3444T"),
    QStringLiteral("此种规格，目前暂不支持了")};

}  // namespace

void FontTest::outcomeGlyphsComeFromTheMappedFace_data() {
    AddRowForEveryOutcome();
}

void FontTest::outcomeGlyphsComeFromTheMappedFace() {
    QFETCH(PanelOutcome, outcome);
    ResultPanel& panel = window_->Panel();
    const PanelLayout layout = ShowOnPanel(*window_, outcome);
    QVERIFY(!layout.lines.empty());
    const QString expected = StandInFor(outcome.fontFace, layout.font, panel);
    QCOMPARE(QFontInfo(layout.font).family(), expected);
    for (const PrintedLine& line : layout.lines) {
        const QStringList families = LaidOutLine(line.text, layout.font, &panel).Families();
        QVERIFY2(families == QStringList{expected.toLower()},
                 qPrintable(QStringLiteral("\"%1\" is drawn in %2, not only in %3")
                                .arg(line.text, families.join(QStringLiteral(" and ")), expected)));
    }
}

void FontTest::controlsUseTheSongStandInAtNinePoints() {
    QStringList texts;
    for (const char* name : {"Label4", "Label2", "Label8", "Label1", "Label3", "Label5", "Label7",
                             "Command1", "Command2"}) {
        QWidget* control = Control<QWidget>(*window_, name);
        QCOMPARE(control->font().pointSizeF(), 9.0);
        const QString standIn = StandInFor(kFaceSongTi, control->font(), *control);
        QCOMPARE(QFontInfo(control->font()).family(), standIn);
        const QString text = control->property("text").toString();
        const QStringList families = LaidOutLine(text, control->font(), control).Families();
        QVERIFY2(families == QStringList{standIn.toLower()},
                 qPrintable(QStringLiteral("%1 \"%2\" is drawn in %3")
                                .arg(QString::fromLatin1(name), text,
                                     families.join(QStringLiteral(" and ")))));
    }
    auto* speed = Control<QComboBox>(*window_, "Combo1");
    QCOMPARE(QFontInfo(speed->lineEdit()->font()).family(),
             StandInFor(kFaceSongTi, speed->lineEdit()->font(), *speed));
    auto* length = Control<QLineEdit>(*window_, "Text1");
    QCOMPARE(QFontInfo(length->font()).family(), StandInFor(kFaceSongTi, length->font(), *length));
}

// At 1x the result lines are drawn from bitmaps without antialiasing: every pixel of the
// panel is green ground or pure red ink, and the three lines are three bands of rows with
// ground between them. From 1.5x up the strokes are smoothed, as outlines are there.
void FontTest::panelTextIsCrispAtOneTimes() {
    TypeFields(*window_, WorkedExample());
    ClickCalculate(*window_);
    ResultPanel& panel = window_->Panel();
    const QImage inner =
        panel.grab(panel.contentsRect()).toImage().convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> others = ColoursOf(inner);
    others.remove(kPanelGround & 0xffffff);
    const QList<QPair<int, int>> bands = Bands(inner, kPanelGround);
    QString where;
    for (const auto& [top, bottom] : bands) {
        where += QStringLiteral(" %1-%2").arg(top).arg(bottom - 1);
    }
    qInfo("dpr %.1f: %lld colours besides the ground, ink in rows%s", panel.devicePixelRatioF(),
          static_cast<long long>(others.size()), qPrintable(where));
    QCOMPARE(bands.size(), qsizetype(3));
    if (IsCrisp(panel)) {
        QCOMPARE(others, QSet<QRgb>{kPanelInk & 0xffffff});
    } else {
        QVERIFY2(others.size() > 1, "the result lines are not smoothed at 1.5x and more");
    }
}

// The captions likewise: at 1x each is drawn in two colours, its text's and the window's.
void FontTest::captionTextIsCrispAtOneTimes() {
    for (const char* name :
         {"Label4", "Label2", "Label8", "Label1", "Label3", "Label5", "Label7"}) {
        auto* label = Control<QLabel>(*window_, name);
        const QSet<QRgb> colours =
            ColoursOf(label->grab().toImage().convertToFormat(QImage::Format_RGB32));
        if (IsCrisp(*label)) {
            QVERIFY2(colours.size() == 2, qPrintable(QStringLiteral("%1 is drawn in %2 colours")
                                                         .arg(QString::fromLatin1(name))
                                                         .arg(colours.size())));
        } else {
            QVERIFY2(colours.size() > 2, name);
        }
    }
}

void FontTest::resultEqualsSignsStandInOneColumn() {
    TypeFields(*window_, WorkedExample());
    ClickCalculate(*window_);
    ResultPanel& panel = window_->Panel();
    const PanelLayout layout = panel.Layout();
    QCOMPARE(layout.lines.size(), size_t(3));

    QList<qreal> columns;
    for (const PrintedLine& line : layout.lines) {
        const qsizetype equals = line.text.indexOf(QLatin1Char('='));
        QVERIFY(equals > 0);
        columns.append(line.topLeft.x() + LaidOutLine(line.text, layout.font, &panel).XOf(equals));
    }
    qInfo(
        "the three \"=\" of the result lines start at x = %.2f, %.2f and %.2f px; lines "
        "%.2f px apart (line spacing %.2f px at %.1f px per em)",
        columns[0], columns[1], columns[2],
        layout.lines[1].topLeft.y() - layout.lines[0].topLeft.y(), layout.lineHeight,
        QFontInfo(layout.font).pixelSize() * 1.0);
    for (qreal column : columns) {
        QVERIFY2(std::abs(column - columns[0]) <= 0.5,
                 qPrintable(QStringLiteral("the \"=\" stand at x = %1, %2 and %3")
                                .arg(columns[0])
                                .arg(columns[1])
                                .arg(columns[2])));
    }
    // A line is about one em high, so the three lines stand two lines apart, not more.
    const qreal em = QFontMetricsF(layout.font, &panel).horizontalAdvance(QStringLiteral("电"));
    QVERIFY2(
        layout.lineHeight <= 1.1 * em,
        qPrintable(
            QStringLiteral("a line is %1 px high at %2 px per em").arg(layout.lineHeight).arg(em)));
}

void FontTest::captionColonsStandInOneColumn() {
    // The captions whose blanks are there to line their colons up with each other.
    QList<qreal> columns;
    QStringList where;
    for (const char* name : {"Label4", "Label2", "Label8", "Label5"}) {
        auto* label = Control<QLabel>(*window_, name);
        const qsizetype colon = label->text().indexOf(QStringLiteral("："));
        QVERIFY(colon > 0);
        const qreal x = label->x() + LaidOutLine(label->text(), label->font(), label).XOf(colon);
        columns.append(x);
        where.append(QStringLiteral("%1 at %2").arg(QString::fromLatin1(name)).arg(x));
    }
    qInfo("caption colons: %s px from the window's left edge", qPrintable(where.join(", ")));
    for (qreal column : columns) {
        QVERIFY2(std::abs(column - columns[0]) <= 0.5,
                 qPrintable(QStringLiteral("the colons stand at ") + where.join(", ")));
    }
}

void FontTest::messagesThatFitAreDrawnWhole_data() {
    AddRowForEveryOutcome();
}

// Each message at its size, face and indent: one whose advance fits the panel's inner
// width leaves no ink beyond it when drawn on a panel wide enough for any line, and the
// panel shows exactly that drawing; the few wider ones are the listed ones.
void FontTest::messagesThatFitAreDrawnWhole() {
    QFETCH(PanelOutcome, outcome);
    ResultPanel& panel = window_->Panel();
    const PanelLayout layout = ShowOnPanel(*window_, outcome);
    const QImage shown = PanelInner(*window_);
    const int innerWidth = panel.contentsRect().width();

    ResultPanel wide(nullptr);
    wide.resize(4 * panel.width(), panel.height());
    wide.Draw(outcome);
    const QImage whole =
        wide.grab(wide.contentsRect()).toImage().convertToFormat(QImage::Format_RGB32);

    const QFontMetricsF metrics(layout.font, &panel);
    for (const PrintedLine& line : layout.lines) {
        const qreal right = line.topLeft.x() + metrics.horizontalAdvance(line.text);
        const bool listed = kMessagesWiderThanThePanel.contains(line.text);
        QVERIFY2((right > innerWidth) == listed,
                 qPrintable(
                     QStringLiteral("\"%1\" at %2 pt ends at x = %3 px, the panel is %4 px wide%5")
                         .arg(line.text)
                         .arg(double(outcome.fontSize))
                         .arg(right)
                         .arg(innerWidth)
                         .arg(listed ? QStringLiteral(", yet it is listed as wider") : QString())));
        if (listed) {
            continue;
        }
        // The pictures have one pixel per device pixel.
        const qreal ratio = whole.devicePixelRatio();
        const int top = int(std::floor(line.topLeft.y() * ratio));
        const int bottom = int(std::ceil((line.topLeft.y() + layout.lineHeight) * ratio));
        int inkAt = -1;
        for (int y = std::max(top, 0); y < std::min(bottom, whole.height()) && inkAt < 0; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(whole.constScanLine(y));
            for (int x = int(std::ceil(innerWidth * ratio)); x < whole.width() && inkAt < 0; ++x) {
                inkAt = IsInk(row[x]) ? x : -1;
            }
        }
        QVERIFY2(inkAt < 0, qPrintable(QStringLiteral("\"%1\" has ink at x = %2, beyond the "
                                                      "panel's %3 px")
                                           .arg(line.text)
                                           .arg(inkAt)
                                           .arg(innerWidth)));
    }
    QVERIFY2(shown == whole.copy(0, 0, shown.width(), shown.height()),
             "the panel does not show the same drawing as a wider panel");
}

}  // namespace korvel::ui::test
