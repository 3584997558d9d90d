// The window's two kinds of input field, made to behave as fields do on the users' desktop
// where Qt's defaults differ.
#pragma once

#include <QComboBox>
#include <QStringView>
#include <QValidator>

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

// The characters of a text: a surrogate pair is one character, as the user sees it.
qsizetype CharacterCount(QStringView text);

// A text box's length limit in whole characters. Qt's own limit (QLineEdit::setMaxLength)
// counts UTF-16 units and cuts a pasted emoji in half, leaving a lone surrogate that is
// drawn as "�". Text beyond the limit is taken off just before the cursor, which is the end
// of what was just typed or pasted, so a paste that is too long keeps its first whole
// characters and a key pressed in a full field is refused.
class CharacterLimit : public QValidator {
  public:
    CharacterLimit(int limit, QObject* parent);

    int Limit() const { return limit_; }
    State validate(QString& input, int& position) const override;

  private:
    int limit_;
};

}  // namespace korvel::ui
