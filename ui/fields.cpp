#include "ui/fields.h"

#include <QWheelEvent>
#include <algorithm>

namespace korvel::ui {
namespace {

// The UTF-16 units of the character that ends just before `end`.
qsizetype UnitsOfCharacterBefore(QStringView text, qsizetype end) {
    if (end >= 2 && text[end - 1].isLowSurrogate() && text[end - 2].isHighSurrogate()) {
        return 2;
    }
    return 1;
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

qsizetype CharacterCount(QStringView text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        }
        ++count;
    }
    return count;
}

CharacterLimit::CharacterLimit(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}

QValidator::State CharacterLimit::validate(QString& input, int& position) const {
    qsizetype excess = CharacterCount(input) - limit_;
    qsizetype end = std::clamp<qsizetype>(position, 0, input.size());
    for (; excess > 0 && end > 0; --excess) {
        const qsizetype units = UnitsOfCharacterBefore(input, end);
        input.remove(end - units, units);
        end -= units;
    }
    // Only a text set from outside, with the cursor at its start, gets here: cut its end.
    for (; excess > 0; --excess) {
        const qsizetype units = UnitsOfCharacterBefore(input, input.size());
        input.chop(units);
    }
    position = static_cast<int>(end);
    return Acceptable;
}

}  // namespace korvel::ui
