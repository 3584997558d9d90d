// The dialog's table of cases (tests/cases/dialog.json), shared with korvel.exe's test under
// wine and the page's test in chromium: what a user does, the six texts and the panel after.
// Keys go in as QTest key events, a paste through the clipboard and Ctrl+V, an input method's
// commit as a QInputMethodEvent.
#include "cases_test.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "calc/fields.h"
#include "form/control_table.h"

namespace korvel::ui::test {
namespace {

const QJsonArray& DialogCases() {
    static const QJsonArray cases = [] {
        QFile file(QStringLiteral(KORVEL_DIALOG_CASES));
        if (!file.open(QIODevice::ReadOnly)) {
            return QJsonArray();
        }
        return QJsonDocument::fromJson(file.readAll()).object().value("cases").toArray();
    }();
    return cases;
}

// A step's text: a string, or pieces [text, times] one after the other.
QString TextOf(const QJsonValue& value) {
    if (value.isString()) {
        return value.toString();
    }
    QString text;
    for (const QJsonValue& piece : value.toArray()) {
        text += piece.toArray().at(0).toString().repeated(piece.toArray().at(1).toInt());
    }
    return text;
}

// The line edit of the control that holds the field of that name.
QLineEdit* EditOfField(const MainWindow& window, const QString& field) {
    for (const FieldRecord& record : kFields) {
        if (field.toStdString() == record.name) {
            const std::string_view name = form::ControlFeeding(record.field).name;
            QWidget* control = window.findChild<QWidget*>(
                QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
            if (auto* combo = qobject_cast<QComboBox*>(control)) {
                return combo->lineEdit();
            }
            return qobject_cast<QLineEdit*>(control);
        }
    }
    return nullptr;
}

// Key by key, as a keyboard types: a character of two UTF-16 units is one key's text.
void TypeText(QLineEdit& field, const QString& text) {
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype units = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text.mid(i, units));
        QApplication::sendEvent(&field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text.mid(i, units));
        QApplication::sendEvent(&field, &release);
        i += units;
    }
}

QStringList PanelLines(const MainWindow& window) {
    QStringList lines;
    if (!window.Panel().Kept()) {
        return lines;
    }
    for (const PrintStep& step : window.Panel().Kept()->steps) {
        if (step.kind == StepKind::TextLine) {
            lines << QString::fromStdString(step.text);
        }
    }
    return lines;
}

}  // namespace

void CasesTest::dialogCases_data() {
    QTest::addColumn<QJsonObject>("row");
    QVERIFY2(!DialogCases().isEmpty(), KORVEL_DIALOG_CASES " holds the cases");
    for (const QJsonValue& row : DialogCases()) {
        QTest::newRow(qPrintable(row["name"].toString())) << row.toObject();
    }
}

void CasesTest::dialogCases() {
    QFETCH(QJsonObject, row);
    const QJsonObject cannot = row["not"].toObject();
    if (cannot.contains("qt")) {
        QSKIP(qPrintable(cannot["qt"].toString()));
    }
    const QStringList before = PanelLines(*window_);
    const bool logoBefore = window_->Logo().isVisible();
    for (const QJsonValue& step : row["steps"].toArray()) {
        const QString action = step["do"].toString();
        if (action == "calculate") {
            ClickCalculate(*window_);
            continue;
        }
        QLineEdit* field = EditOfField(*window_, step["field"].toString());
        QVERIFY2(field != nullptr, qPrintable(step["field"].toString()));
        field->setFocus(Qt::OtherFocusReason);
        field->end(false);
        if (action == "type") {
            TypeText(*field, TextOf(step["text"]));
        } else if (action == "paste") {
            QGuiApplication::clipboard()->setText(TextOf(step["text"]));
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        } else if (action == "compose") {
            QInputMethodEvent composing(QStringLiteral("wu"), {});
            QApplication::sendEvent(field, &composing);
            QInputMethodEvent commit;
            commit.setCommitString(TextOf(step["text"]));
            QApplication::sendEvent(field, &commit);
        } else if (action == "key") {
            QTest::keyClick(field,
                            step["key"].toString() == "Enter" ? Qt::Key_Return : Qt::Key_Escape);
        } else {
            QFAIL(qPrintable("unknown step " + action));
        }
    }
    const QJsonObject fields = row["fields"].toObject();
    for (const FieldRecord& record : kFields) {
        const QString name =
            QString::fromUtf8(record.name.data(), static_cast<qsizetype>(record.name.size()));
        QCOMPARE(EditOfField(*window_, name)->text(), fields[name].toString());
    }
    if (row["panel"].isNull()) {
        // No calculation: the panel as it was, the logo still over it, the window open.
        QCOMPARE(PanelLines(*window_), before);
        QCOMPARE(window_->Logo().isVisible(), logoBefore);
        QVERIFY(window_->isVisible());
    } else {
        QStringList lines;
        for (const QJsonValue& line : row["panel"].toArray()) {
            lines << line.toString();
        }
        QCOMPARE(PanelLines(*window_), lines);
    }
}

}  // namespace korvel::ui::test
