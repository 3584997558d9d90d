#include "ui/fields.h"

#include <QTextBoundaryFinder>
#include <QWheelEvent>
#include <algorithm>
#include <vector>

namespace korvel::ui {
namespace {

constexpr char32_t kZeroWidthJoiner = 0x200D;

// Where the grapheme clusters of a text begin, and its end: one more than its characters.
std::vector<qsizetype> ClusterBoundaries(const QString& text) {
    std::vector<qsizetype> boundaries{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        boundaries.push_back(next);
    }
    return boundaries;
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

bool IsInvisibleFormatCharacter(char32_t character) {
    return std::any_of(kInvisibleFormatCharacters.begin(), kInvisibleFormatCharacters.end(),
                       [character](const CodePointRange& range) {
                           return range.first <= character && character <= range.last;
                       });
}

qsizetype CharacterCount(const QString& text) {
    return static_cast<qsizetype>(ClusterBoundaries(text).size()) - 1;
}

VisibleText::VisibleText(QObject* parent) : QValidator(parent) {}

QValidator::State VisibleText::validate(QString& input, int& position) const {
    // A zero-width joiner inside a character stays: it joins a family emoji into one.
    const std::vector<qsizetype> boundaries = ClusterBoundaries(input);
    const auto joinsWithinACharacter = [&boundaries](qsizetype i) {
        return !std::binary_search(boundaries.begin(), boundaries.end(), i + 1);
    };
    const qsizetype start = std::clamp<qsizetype>(position, 0, input.size());
    qsizetype cursor = start;
    qsizetype kept = 0;
    const qsizetype size = input.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char32_t character = input[i].unicode();
        if (IsInvisibleFormatCharacter(character) &&
            !(character == kZeroWidthJoiner && joinsWithinACharacter(i))) {
            cursor -= i < start ? 1 : 0;
        } else {
            input[kept++] = input[i];
        }
    }
    input.truncate(kept);
    position = static_cast<int>(cursor);
    return Acceptable;
}

CharacterLimit::CharacterLimit(int limit, QObject* parent) : VisibleText(parent), limit_(limit) {}

QValidator::State CharacterLimit::validate(QString& input, int& position) const {
    VisibleText::validate(input, position);
    std::vector<qsizetype> boundaries = ClusterBoundaries(input);
    const qsizetype excess = static_cast<qsizetype>(boundaries.size()) - 1 - limit_;
    if (excess <= 0) {
        return Acceptable;
    }
    // The characters just before the cursor go; a cursor inside a character takes that
    // whole character along.
    const auto at = static_cast<qsizetype>(
        std::lower_bound(boundaries.begin(), boundaries.end(), qsizetype{position}) -
        boundaries.begin());
    const qsizetype from = boundaries[std::size_t(at - std::min(excess, at))];
    input.remove(from, boundaries[std::size_t(at)] - from);
    position = static_cast<int>(from);
    // Only a text set from outside, with the cursor at its start, still has too many: its
    // end goes.
    boundaries = ClusterBoundaries(input);
    if (static_cast<qsizetype>(boundaries.size()) - 1 > limit_) {
        input.truncate(boundaries[std::size_t(limit_)]);
    }
    position = std::min(position, static_cast<int>(input.size()));
    return Acceptable;
}

}  // namespace korvel::ui
