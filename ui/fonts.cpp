#include "ui/fonts.h"

#include <QApplication>
#include <QString>

namespace korvel::ui {
namespace {

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QStringList StandInsFor(std::string_view requested) {
    for (const FaceMapping& mapping : kFaceMappings) {
        if (mapping.requested == requested) {
            QStringList families;
            for (std::string_view family : mapping.installed) {
                families.append(ToQString(family));
            }
            return families;
        }
    }
    return {};
}

void InstallFonts() {
    for (const FaceMapping& mapping : kFaceMappings) {
        QFont::insertSubstitutions(ToQString(mapping.requested), StandInsFor(mapping.requested));
    }
    QFont controls(ToQString(kControlsFace));
    controls.setPointSizeF(kControlsPointSize);
    QApplication::setFont(controls);
}

QFont WithPointSize(QFont font, float points) {
    font.setPointSizeF(static_cast<double>(points));
    return font;
}

QFont WithFace(QFont font, std::string_view face) {
    font.setFamily(ToQString(face));
    return font;
}

}  // namespace korvel::ui
