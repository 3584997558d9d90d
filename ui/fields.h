// The window's two kinds of input field, made to behave as fields do on the users' desktop
// where Qt's defaults differ, and what a field keeps of what is typed (form/field_text.h,
// with Qt's grapheme clusters).
#pragma once

#include <QComboBox>
#include <QString>
#include <QValidator>

class QLineEdit;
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

// What every input field lets in, after every change: the text without its invisible format
// characters, then, in a text box, no more than its limit in characters as the user sees
// them (grapheme clusters: an accented letter, a flag, a family emoji is one). Qt's own
// limit (QLineEdit::setMaxLength) counts UTF-16 units and would cut a pasted emoji in half,
// or a long paste before its invisible characters are gone: it is set out of reach (see
// KeepsWhatItIsGiven).
class FieldText : public QValidator {
  public:
    // limit 0: no limit (the combo boxes).
    FieldText(int limit, QObject* parent);

    int Limit() const { return limit_; }
    State validate(QString& input, int& position) const override;

  private:
    int limit_;
};

// The line edit's own limit of UTF-16 units out of the way, so that all of a paste reaches
// the field's FieldText, which drops the invisible characters before it counts.
void KeepsWhatItIsGiven(QLineEdit& field);

}  // namespace korvel::ui
