// Korvel: one fixed window that sizes the motorised drive pulley of a belt conveyor.
// The program reads no command line: only its name goes on to Qt.
#include "ui/program.h"

int main(int argc, char* argv[]) {
    // A program started with an empty argument list has no name in argv[0].
    return korvel::ui::RunProgram(argc > 0 && argv[0] != nullptr ? argv[0] : "korvel");
}
