// The few toolkit operations the event handlers use, in the program's own terms: read a
// field's text, append a list item, end the program. Showing, hiding and drawing on the
// result panel live with the panel (result_panel.h).
#pragma once

#include <string>
#include <string_view>

class QComboBox;
class QLineEdit;
class QWidget;

namespace korvel::ui {

// The current text of a field, as typed, in UTF-8; empty when nothing was typed or picked.
std::string ReadText(const QLineEdit& field);
std::string ReadText(const QComboBox& field);
// Either of the two, whichever the widget is.
std::string ReadText(const QWidget& field);

// Appends one item at the end of a combo box's list; the edit text stays as it is.
void AddItem(QComboBox& combo, std::string_view item);

// Ends the run at once with exit status 0.
void EndProgram();

}  // namespace korvel::ui
