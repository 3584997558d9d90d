/*
 * Loads the program's pictures from Qt resources: a two-size icon, and the logo.
 */
#include "ui/artwork.h"

namespace korvel::ui {

QIcon KorvelIcon() {
    QIcon icon;
    icon.addFile(QStringLiteral(":/art/korvel-32.png"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/art/korvel-16.png"), QSize(16, 16));
    return icon;
}

QPixmap LogoPixmap() {
    return QPixmap(QStringLiteral(":/art/logo.png"));
}

}  // namespace korvel::ui
