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

#include "ui/main_window.h"
#include "ui/program.h"
#include "ui/qt_messages.h"

namespace {

void Pick(korvel::ui::MainWindow& window, const char* combo, const char* item) {
    auto* box = window.findChild<QComboBox*>(QString::fromLatin1(combo));
    box->setCurrentIndex(box->findText(QString::fromLatin1(item)));
}

void Type(korvel::ui::MainWindow& window, const char* field, const char* text) {
    window.findChild<QLineEdit*>(QString::fromLatin1(field))->setText(QString::fromLatin1(text));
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

    Pick(*window, "Combo2", "800");
    Pick(*window, "Combo1", "1.6");
    Pick(*window, "Combo3", "500");
    Type(*window, "Text1", "50000");
    Type(*window, "Text2", "200");
    Type(*window, "Text3", "5000");
    window->findChild<QPushButton*>(QStringLiteral("Command1"))->click();

    if (!window->grab().save(QString::fromLocal8Bit(path), "PNG")) {
        std::fprintf(stderr, "korvel-snapshot: cannot write %s\n", path);
        return 1;
    }
    return 0;
}
