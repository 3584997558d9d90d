// Korvel: one fixed window that sizes the motorised drive pulley of a belt conveyor.
// The program reads no command line of its own; argc and argv only go to Qt.
#include <QApplication>

#include "ui/main_window.h"
#include "ui/program.h"

int main(int argc, char* argv[]) {
    korvel::ui::ChoosePlatform();
    QApplication application(argc, argv);
    korvel::ui::SetUpApplication();
    const auto window = korvel::ui::CreateMainWindow();
    korvel::ui::ShowMainWindow(*window);
    return QApplication::exec();
}
