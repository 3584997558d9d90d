// korvel-snapshot [FILE.png]: draws the Korvel window after the worked example into a PNG
// file, on Qt's offscreen platform, for machines without a display. It fills the six fields
// as a user would (800, 1.6 and 500 picked from the lists; 50000, 200 and 5000 typed),
// clicks the calculate button and saves the window's picture (default: korvel.png).
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>

#include "calc/fields.h"
#include "form/control_table.h"
#include "ui/main_window.h"
#include "ui/program.h"
#include "ui/qt_messages.h"

namespace {

QString NameOf(std::string_view name) {
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// The control that holds the field, found through the control table.
QString ControlOf(korvel::Field field) {
    return NameOf(korvel::form::ControlFeeding(field).name);
}

void Pick(korvel::ui::MainWindow& window, korvel::Field field, const char* item) {
    auto* box = window.findChild<QComboBox*>(ControlOf(field));
    box->setCurrentIndex(box->findText(QString::fromLatin1(item)));
}

void Type(korvel::ui::MainWindow& window, korvel::Field field, const char* text) {
    window.findChild<QLineEdit*>(ControlOf(field))->setText(QString::fromLatin1(text));
}

}  // namespace

int main(int argc, char* argv[]) {
    const char* path = argc > 1 ? argv[1] : "korvel.png";
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Twice the size, so that the Chinese captions stay readable in a README.
    setenv("QT_SCALE_FACTOR", "2", 1);
    korvel::ui::FilterQtMessages();
    // Qt gets the program's name only: the file name is no option of Qt's.
    int qtArgumentCount = 1;
    QApplication application(qtArgumentCount, argv);
    korvel::ui::StartFinished();
    korvel::ui::SetUpApplication();
    const auto window = korvel::ui::CreateMainWindow();
    korvel::ui::ShowMainWindow(*window);

    using korvel::Field;
    Pick(*window, Field::Width, "800");
    Pick(*window, Field::Speed, "1.6");
    Pick(*window, Field::Diameter, "500");
    Type(*window, Field::Length, "50000");
    Type(*window, Field::Capacity, "200");
    Type(*window, Field::Lift, "5000");
    const std::string_view calculate =
        korvel::form::ControlWithRole(korvel::form::ControlRole::Calculate).name;
    window->findChild<QPushButton*>(NameOf(calculate))->click();

    if (!window->grab().save(QString::fromLocal8Bit(path), "PNG")) {
        std::fprintf(stderr, "korvel-snapshot: cannot write %s\n", path);
        return 1;
    }
    return 0;
}
