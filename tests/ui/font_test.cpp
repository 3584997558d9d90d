// Which installed face really draws the Chinese glyphs. QFontInfo only names a font's
// primary face; the glyph runs of the laid-out text name the face each glyph came from, so a
// Latin face borrowing CJK glyphs from an arbitrary fallback shows up here.
#include "font_test.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

#include "support.h"

namespace korvel::ui::test {

namespace {

// The families of the glyph runs of one line of text in a font, in order, without repeats.
QStringList GlyphFamilies(const QString& text, const QFont& font, QPaintDevice* device) {
    QTextLayout layout(text, font, device);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        // The engine reports substituted families in lower case.
        const QString family = run.rawFont().familyName().toLower();
        if (!families.contains(family)) {
            families.append(family);
        }
    }
    return families;
}

}  // namespace

void FontTest::init() {
    window_ = OpenWindow();
    QVERIFY(window_ != nullptr);
}

void FontTest::cleanup() {
    window_.reset();
}

void FontTest::outcomeGlyphsComeFromTheMappedFace_data() {
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QString>("family");
    QTest::newRow("missing parameters, 华文行楷 20") << Fields{} << "AR PL UKai CN";
    QTest::newRow("capacity limit, 宋体 15")
        << Fields{"800", "1.6", "500", "50000", "398", "5000"} << "Noto Serif CJK SC";
    QTest::newRow("speed limit, 宋体 13")
        << Fields{"800", "3.2", "500", "50000", "200", "5000"} << "Noto Serif CJK SC";
    QTest::newRow("belt-width advice, 宋体 15")
        << Fields{"1600", "1.6", "500", "50000", "200", "5000"} << "Noto Serif CJK SC";
    QTest::newRow("not supported, 华文行楷 15")
        << Fields{"1600", "5.01", "500", "50000", "200", "5000"} << "AR PL UKai CN";
    QTest::newRow("result lines, 宋体 10") << WorkedExample() << "Noto Serif CJK SC";
}

void FontTest::outcomeGlyphsComeFromTheMappedFace() {
    QFETCH(Fields, fields);
    QFETCH(QString, family);
    TypeFields(*window_, fields);
    ClickCalculate(*window_);

    const PanelLayout layout = window_->Panel().Layout();
    QVERIFY(!layout.lines.empty());
    for (const PrintedLine& line : layout.lines) {
        QCOMPARE(GlyphFamilies(line.text, layout.font, &window_->Panel()),
                 QStringList{family.toLower()});
    }
}

void FontTest::captionsUseTheChineseSansFace() {
    for (const char* name : {"Label4", "Label1", "Label7", "Command1", "Command2"}) {
        QWidget* control = Control<QWidget>(*window_, name);
        const QString text = control->property("text").toString();
        QCOMPARE(GlyphFamilies(text, control->font(), control),
                 QStringList{QStringLiteral("noto sans cjk sc")});
    }
}

}  // namespace korvel::ui::test
