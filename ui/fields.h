// The window's two kinds of input field, made to behave as fields do on the users' desktop
// where Qt's defaults differ, and the rules for what a field holds.
#pragma once

#include <QComboBox>
#include <QString>
#include <QValidator>
#include <array>

class QWheelEvent;

namespace korvel::ui {

// An editable combo box that the mouse wheel steps through only while it has the focus.
// Qt's combo box takes the focus on a wheel turn and changes its value, so a notch of the
// wheel that only passes over it would change an input the user never meant to touch.
class ListField : public QComboBox {
  public:
    explicit ListField(QWidget* parent);

  protected:
    void wheelEvent(QWheelEvent* event) override;
};

// A range of code points, both ends included.
struct CodePointRange {
    char32_t first;
    char32_t last;
};

// Format characters that draw nothing: pasted from a web page, a chat or a spreadsheet they
// would make "50000" look right in a field and read as 0. No field holds them.
inline constexpr std::array<CodePointRange, 4> kInvisibleFormatCharacters{{
    {0x200B, 0x200F},  // zero-width space, (non-)joiner, left-to-right and right-to-left marks
    {0x202A, 0x202E},  // bidirectional embeddings, pop and overrides
    {0x2060, 0x2064},  // word joiner and the invisible operators
    {0xFEFF, 0xFEFF},  // zero-width no-break space, the byte order mark
}};

constexpr bool InAscendingOrder(const std::array<CodePointRange, 4>& ranges) {
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (ranges[i].first > ranges[i].last || (i > 0 && ranges[i - 1].last >= ranges[i].first)) {
            return false;
        }
    }
    return true;
}
static_assert(InAscendingOrder(kInvisibleFormatCharacters), "ranges ascend and do not overlap");
// Each is one UTF-16 unit, so dropping them never splits a surrogate pair.
static_assert(kInvisibleFormatCharacters.back().last <= 0xFFFF);

bool IsInvisibleFormatCharacter(char32_t character);

// The characters of a text as the user sees them: grapheme clusters, so that an accented
// letter, a flag or a family emoji is one character.
qsizetype CharacterCount(const QString& text);

// What every input field lets in: what is typed or pasted, without the invisible format
// characters, so that what a field shows is what the calculation reads. A zero-width joiner
// inside a character (between the people of a family emoji) is no invisible character but
// part of what is drawn, and stays.
class VisibleText : public QValidator {
  public:
    explicit VisibleText(QObject* parent);

    State validate(QString& input, int& position) const override;
};

// A text box's length limit in characters as the user sees them. Qt's own limit
// (QLineEdit::setMaxLength) counts UTF-16 units and cuts a pasted emoji in half, leaving a
// lone surrogate that is drawn as "�", or an accent without its letter. Text beyond the
// limit is taken off just before the cursor, which is the end of what was just typed or
// pasted, so a paste that is too long keeps its first whole characters and a key pressed in
// a full field is refused.
class CharacterLimit : public VisibleText {
  public:
    CharacterLimit(int limit, QObject* parent);

    int Limit() const { return limit_; }
    State validate(QString& input, int& position) const override;

  private:
    int limit_;
};

}  // namespace korvel::ui
