/*
 * Reads fields as UTF-8 text from line edits or combo boxes, appends combo items while keeping the
 * current index and edit text, and ends the program by stopping Qt's event loop.
 */
#include "ui/toolkit.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QString>

namespace korvel::ui {

std::string ReadText(const QLineEdit& field) {
    return field.text().toStdString();
}

std::string ReadText(const QComboBox& field) {
    return field.currentText().toStdString();
}

std::string ReadText(const QWidget& field) {
    if (const auto* combo = qobject_cast<const QComboBox*>(&field)) {
        return ReadText(*combo);
    }
    // Any widget that is not a combo box is read as a line edit.
    return ReadText(*qobject_cast<const QLineEdit*>(&field));
}

void AddItem(QComboBox& combo, std::string_view item) {
    // Qt makes the first item of an empty list current, which would fill the edit field.
    const int current = combo.currentIndex();
    const QString edit = combo.currentText();
    combo.addItem(QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size())));
    if (combo.currentIndex() != current) {
        combo.setCurrentIndex(current);
    }
    // Only an editable combo has edit text of its own to put back.
    if (combo.isEditable() && combo.currentText() != edit) {
        combo.setEditText(edit);
    }
}

void EndProgram() {
    // Stops the event loop, so QApplication::exec() returns 0.
    QApplication::exit(0);
}

}  // namespace korvel::ui
