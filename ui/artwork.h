// The pictures stored with the program (ui/art): the star icon and the drum-pulley logo.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace korvel::ui {

// The cyan star, 32 x 32 and 16 x 16: the window's and the program's icon.
QIcon KorvelIcon();

// The logo that covers the result panel until the first calculation, 257 x 191.
QPixmap LogoPixmap();

}  // namespace korvel::ui
