// The window under texts that people and machines really produce: blanks of every width,
// full-width digits, emoji, right-to-left script, control characters, number words and
// huge pastes, in each of the six fields. After every click the window is still open, the
// panel holds the one outcome of the texts the fields show, the logo stays away, and Qt has
// had nothing to warn about.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calc/calculation.h"
#include "tests/ui/support.h"
#include "ui/fields.h"
#include "ui/main_window.h"
#include "ui/program.h"
#include "ui/result_panel.h"

namespace korvel::ui::test {
namespace {

// Warnings, criticals and fatals from Qt, collected so that the test that caused them fails.
QStringList& QtComplaints() {
    static QStringList complaints;
    return complaints;
}

QtMessageHandler previousHandler = nullptr;

void CollectComplaints(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
        QtComplaints().append(text);
    }
    if (previousHandler != nullptr) {
        previousHandler(type, context, text);
    }
}

// How a text reaches a field: typed key by key, or pasted at once (as an input method, a
// spreadsheet cell or another program hands it over).
enum class Entry { Typed, Pasted };

struct HostileText {
    const char* name;
    QString text;
    Entry entry;
    // What a field without a length limit holds afterwards: the text without its invisible
    // format characters (null: the text itself).
    QString held = {};
};

QString Repeated(const QString& piece, int length) {
    QString text;
    while (text.size() < length) {
        text += piece;
    }
    text.truncate(length);
    return text;
}

std::vector<HostileText> HostileTexts() {
    return {
        {"empty", QString(), Entry::Typed},
        {"blanks", QStringLiteral("   "), Entry::Typed},
        {"tab", QStringLiteral("\t800"), Entry::Pasted},
        {"full-width blank", QStringLiteral("\u3000"), Entry::Pasted},
        {"full-width blank before digits", QStringLiteral("\u3000800"), Entry::Pasted},
        {"full-width digits", QStringLiteral("\uFF18\uFF10\uFF10"), Entry::Pasted},
        {"emoji", QStringLiteral("\U0001F600\U0001F680"), Entry::Pasted},
        {"digits then emoji", QStringLiteral("800\U0001F4A9"), Entry::Pasted},
        {"right-to-left", QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u0668\u0660\u0660"),
         Entry::Pasted},
        {"right-to-left mark before digits", QStringLiteral("\u200F800"), Entry::Pasted,
         QStringLiteral("800")},
        {"zero-width space inside digits", QStringLiteral("50\u200B000"), Entry::Pasted,
         QStringLiteral("50000")},
        {"byte order mark and override around digits", QStringLiteral("\uFEFF\u202E800\u202C"),
         Entry::Pasted, QStringLiteral("800")},
        {"combining accents", QStringLiteral("8\u03010\u03010\u03010\u03010\u03010\u03010\u0301"),
         Entry::Pasted},
        {"flags", QStringLiteral("\U0001F1E8\U0001F1F3").repeated(7), Entry::Pasted},
        {"family emoji",
         QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466").repeated(7),
         Entry::Pasted},
        {"10000 digits", Repeated(QStringLiteral("9"), 10000), Entry::Pasted},
        {"10000 mixed characters",
         Repeated(QStringLiteral("1.6e39,\u3000\U0001F600\u05E9-0"), 10000), Entry::Pasted},
        {"control characters",
         QStringLiteral("\x01\x02\x1b[31m8\x7f"
                        "00"),
         Entry::Pasted},
        {"line breaks", QStringLiteral("\r\n800\n"), Entry::Pasted},
        {"NUL inside", QString(QChar(0)) + QStringLiteral("800"), Entry::Pasted},
        {"1e39", QStringLiteral("1e39"), Entry::Typed},
        {"-1e39", QStringLiteral("-1e39"), Entry::Typed},
        {"1e-45", QStringLiteral("1e-45"), Entry::Typed},
        {"-0", QStringLiteral("-0"), Entry::Typed},
        {"NaN", QStringLiteral("NaN"), Entry::Typed},
        {"inf", QStringLiteral("inf"), Entry::Typed},
        {"&H10", QStringLiteral("&H10"), Entry::Typed},
        {"0x10", QStringLiteral("0x10"), Entry::Typed},
    };
}

// The six fields by object name, in the order the calculation reads them.
constexpr std::array<const char*, 6> kFieldNames = {"Text1", "Combo1", "Text2",
                                                    "Text3", "Combo2", "Combo3"};

// The worked example, field by field as kFieldNames lists them.
const std::array<QString, 6>& WorkedExampleInReadingOrder() {
    static const std::array<QString, 6> texts = [] {
        const Fields example = WorkedExample();
        return std::array<QString, 6>{example.length, example.speed, example.capacity,
                                      example.lift,   example.width, example.diameter};
    }();
    return texts;
}

QLineEdit* EditOf(const MainWindow& window, const char* name) {
    const QString objectName = QString::fromLatin1(name);
    if (auto* combo = window.findChild<QComboBox*>(objectName)) {
        return combo->lineEdit();
    }
    return window.findChild<QLineEdit*>(objectName);
}

// The length limit of a text box in whole characters; a combo box's field has none.
qsizetype LimitOf(const QLineEdit& field) {
    const auto* limit = dynamic_cast<const FieldText*>(field.validator());
    return limit != nullptr && limit->Limit() != 0 ? limit->Limit()
                                                   : std::numeric_limits<qsizetype>::max();
}

// The first `count` characters of a text as the user sees them: grapheme clusters.
QString FirstCharacters(const QString& text, qsizetype count) {
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype i = 0; i < count && end >= 0 && end < text.size(); ++i) {
        end = clusters.toNextBoundary();
    }
    return text.left(end < 0 ? text.size() : end);
}

// Replaces the field's text the way a user does: select all, delete, then type or paste.
// The field keeps what its length limit lets in.
void Enter(QLineEdit& field, const QString& text, Entry entry, const QString& held) {
    field.setFocus(Qt::OtherFocusReason);
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Delete);
    if (!text.isEmpty()) {
        if (entry == Entry::Typed) {
            QTest::keyClicks(&field, text);
        } else {
            QGuiApplication::clipboard()->setText(text);
            QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
        }
    }
    // The text really arrived, without its invisible characters and cut only by the field's
    // length limit, which counts whole characters: else the click would test some other text.
    QCOMPARE(field.text(), FirstCharacters(held.isNull() ? text : held, LimitOf(field)));
}

std::size_t TextLineCount(const PanelOutcome& outcome) {
    std::size_t count = 0;
    for (const PrintStep& step : outcome.steps) {
        count += step.kind == StepKind::TextLine ? 1 : 0;
    }
    return count;
}

}  // namespace

class HostileInputTest : public WindowFixture {
    Q_OBJECT

  private Q_SLOTS:
    void init();
    void cleanup();
    void eachFieldTakesEachText_data();
    void eachFieldTakesEachText();
    void oneSessionThroughEveryText();

  private:
    // Clicks Command1 and checks what must hold after every click, whatever the fields hold.
    void ClickAndCheck(const QString& where);
};

// The fixture's fresh window, with the worked example typed in.
void HostileInputTest::init() {
    QtComplaints().clear();
    WindowFixture::init();
    if (QTest::currentTestFailed()) {
        return;
    }
    for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
        QLineEdit* field = EditOf(*window_, kFieldNames[i]);
        QVERIFY2(field != nullptr, kFieldNames[i]);
        Enter(*field, WorkedExampleInReadingOrder()[i], Entry::Typed, {});
        if (QTest::currentTestFailed()) {
            return;
        }
    }
}

void HostileInputTest::cleanup() {
    WindowFixture::cleanup();
    QVERIFY2(QtComplaints().isEmpty(), qPrintable(QtComplaints().join(QStringLiteral("\n"))));
}

void HostileInputTest::ClickAndCheck(const QString& where) {
    QTest::mouseClick(window_->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);

    QVERIFY2(window_->isVisible(), qPrintable(where + QStringLiteral(": the window closed")));
    QVERIFY2(!window_->Logo().isVisible(),
             qPrintable(where + QStringLiteral(": the logo shows again")));
    QVERIFY2(window_->Panel().isVisible(),
             qPrintable(where + QStringLiteral(": the panel is hidden")));

    // The one outcome the panel keeps is the calculation's outcome of the texts the six
    // fields hold now, as the click read them.
    std::array<std::string, 6> texts;
    for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
        texts[i] = EditOf(*window_, kFieldNames[i])->text().toStdString();
    }
    const InputTexts input{.width = texts[4],
                           .speed = texts[1],
                           .diameter = texts[5],
                           .length = texts[0],
                           .capacity = texts[2],
                           .lift = texts[3]};
    const std::optional<PanelOutcome>& kept = window_->Panel().Kept();
    QVERIFY2(kept.has_value(), qPrintable(where + QStringLiteral(": the panel keeps nothing")));
    if (!(*kept == CalculateOutcome(input))) {
        QFAIL(qPrintable(QStringLiteral("%1: the panel keeps %2\n   but the fields give %3")
                             .arg(where, Describe(*kept), Describe(CalculateOutcome(input)))));
    }
    QVERIFY2(!kept->steps.empty() && kept->steps.back().kind == StepKind::TextLine &&
                 !kept->steps.back().text.empty(),
             qPrintable(where + QStringLiteral(": the outcome ends without a text line")));
    // And draws exactly that outcome's text lines, nothing left over from before.
    QCOMPARE(window_->Panel().Layout().lines.size(), TextLineCount(*kept));

    QVERIFY2(QtComplaints().isEmpty(), qPrintable(where + QStringLiteral(": Qt warned: ") +
                                                  QtComplaints().join(QStringLiteral(" | "))));
}

void HostileInputTest::eachFieldTakesEachText_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<QString>("held");
    for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
        for (const HostileText& hostile : HostileTexts()) {
            QTest::addRow("%s %s", kFieldNames[i], hostile.name)
                << static_cast<int>(i) << hostile.text << (hostile.entry == Entry::Typed)
                << hostile.held;
        }
    }
}

// One hostile text in one field, the worked example in the five others; clicked twice, since
// a second click on the same texts must show the same outcome.
void HostileInputTest::eachFieldTakesEachText() {
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(bool, typed);
    QFETCH(QString, held);
    const char* name = kFieldNames[static_cast<std::size_t>(field)];
    Enter(*EditOf(*window_, name), text, typed ? Entry::Typed : Entry::Pasted, held);
    if (QTest::currentTestFailed()) {
        return;
    }
    ClickAndCheck(QString::fromLatin1(name));
    if (QTest::currentTestFailed()) {
        return;
    }
    const PanelOutcome first = *window_->Panel().Kept();
    ClickAndCheck(QString::fromLatin1(name) + QStringLiteral(", second click"));
    QCOMPARE(*window_->Panel().Kept(), first);
}

// One window for a long session: every text goes into every field in turn and stays there,
// so the fields pile up hostile texts from earlier clicks.
void HostileInputTest::oneSessionThroughEveryText() {
    for (const HostileText& hostile : HostileTexts()) {
        for (const char* name : kFieldNames) {
            Enter(*EditOf(*window_, name), hostile.text, hostile.entry, hostile.held);
            if (QTest::currentTestFailed()) {
                return;
            }
            ClickAndCheck(QString::fromLatin1(name) + QStringLiteral(" ") +
                          QString::fromLatin1(hostile.name));
            if (QTest::currentTestFailed()) {
                return;
            }
        }
    }
}

}  // namespace korvel::ui::test

int main(int argc, char* argv[]) {
    // Before the QApplication exists, whatever the environment says.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    korvel::ui::SetUpApplication();
    korvel::ui::test::previousHandler = qInstallMessageHandler(korvel::ui::test::CollectComplaints);
    korvel::ui::test::HostileInputTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "hostile_input_test.moc"
