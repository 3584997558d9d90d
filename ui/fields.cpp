/*
 * Makes the input fields behave as the desktop's fields do: the combo box takes wheel turns only
 * while it has the focus, and FieldText hands every edit to form::KeepInField along with a
 * grapheme finder built on QTextBoundaryFinder. It then writes back the text and caret that
 * KeepInField kept. KeepsWhatItIsGiven lifts the line edit's own length cap so that all of a paste
 * reaches the validator.
 */
#include "ui/fields.h"

#include <QLineEdit>
#include <QTextBoundaryFinder>
#include <QWheelEvent>
#include <limits>
#include <string>
#include <vector>

#include "form/field_text.h"

namespace korvel::ui {
namespace {

// Where the grapheme clusters of a text begin, and its end.
std::vector<std::size_t> ClusterStarts(std::u16string_view text) {
    std::vector<std::size_t> starts{0};
    const QString string = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
    // toNextBoundary returns -1 once there is no later boundary, which ends the loop.
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        starts.push_back(static_cast<std::size_t>(next));
    }
    // The end is added only if the finder did not report it, so it is never listed twice; empty
    // text gives {0}.
    if (starts.back() != text.size()) {
        starts.push_back(text.size());
    }
    return starts;
}

}  // namespace

ListField::ListField(QWidget* parent) : QComboBox(parent) {
    // Tab and click give the focus; the wheel does not.
    setFocusPolicy(Qt::StrongFocus);
}

void ListField::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        // Passed on to the window, which scrolls nothing.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

FieldText::FieldText(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}

QValidator::State FieldText::validate(QString& input, int& position) const {
    // A negative caret is clamped to 0 before the cast to size_t.
    const form::KeptText kept =
        form::KeepInField(input.toStdU16String(), static_cast<std::size_t>(std::max(position, 0)),
                          static_cast<std::size_t>(limit_), ClusterStarts);
    if (kept.dropped || kept.limited) {
        input = QString::fromStdU16String(kept.edited.text);
    }
    position = static_cast<int>(kept.edited.caret);
    // Always Acceptable: the text is trimmed here rather than refused.
    return Acceptable;
}

void KeepsWhatItIsGiven(QLineEdit& field) {
    field.setMaxLength(std::numeric_limits<int>::max());
}

}  // namespace korvel::ui
