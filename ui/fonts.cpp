#include "ui/fonts.h"

#include <QApplication>
#include <QByteArray>
#include <QFontDatabase>
#include <QHash>
#include <QRawFont>
#include <QScreen>
#include <QString>
#include <QtEndian>
#include <cmath>
#include <cstdio>

namespace korvel::ui {
namespace {

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The pixel sizes of the one-bit strikes in an OpenType EBLC table (grey ones would be no
// crisper than outlines): an 8-byte header that ends in their count, then a 48-byte record
// each, which holds the vertical pixels per em at offset 45 and the bits per pixel at 46.
QList<int> MonochromeStrikes(const QByteArray& eblc) {
    constexpr qsizetype kHeader = 8;
    constexpr qsizetype kRecord = 48;
    constexpr qsizetype kPpemY = 45;
    constexpr qsizetype kBitDepth = 46;
    QList<int> sizes;
    if (eblc.size() < kHeader) {
        return sizes;
    }
    const quint32 count = qFromBigEndian<quint32>(eblc.constData() + 4);
    for (quint32 i = 0; i < count; ++i) {
        const qsizetype record = kHeader + qsizetype(i) * kRecord;
        if (record + kRecord > eblc.size()) {
            break;
        }
        if (static_cast<quint8>(eblc[record + kBitDepth]) == 1) {
            sizes.append(static_cast<quint8>(eblc[record + kPpemY]));
        }
    }
    return sizes;
}

// The font's size in whole device-independent pixels, which is the em that FreeType matches
// against a face's strikes.
int PixelSize(const QFont& font, qreal logicalDpi) {
    if (font.pixelSize() > 0) {
        return font.pixelSize();
    }
    return static_cast<int>(std::lround(font.pointSizeF() * logicalDpi / 72.0));
}

// The highest device pixel ratio of the screens, or 1 before the application exists.
qreal HighestPixelRatio() {
    return qApp != nullptr ? qApp->devicePixelRatio() : 1.0;
}

// The packages whose faces show Chinese, as a list for a sentence: "a, b and c".
QString PackagesToInstall() {
    QStringList packages;
    for (const FaceMapping& mapping : kFaceMappings) {
        packages.append(ToQString(mapping.package));
    }
    const QString last = packages.takeLast();
    return packages.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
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

QList<int> EmbeddedBitmapSizes(const QString& family) {
    static QHash<QString, QList<int>> known;
    const auto found = known.constFind(family);
    if (found != known.constEnd()) {
        return *found;
    }
    QList<int> sizes;
    // Qt would otherwise hand over whichever face stands in for a missing one, or with no
    // font at all a stand-in that has no table to read.
    if (QFontDatabase::hasFamily(family)) {
        QFont font(family);
        font.setStyleStrategy(QFont::NoFontMerging);
        const QRawFont raw = QRawFont::fromFont(font);
        if (raw.isValid() && raw.familyName().compare(family, Qt::CaseInsensitive) == 0) {
            sizes = MonochromeStrikes(raw.fontTable("EBLC"));
        }
    }
    known.insert(family, sizes);
    return sizes;
}

QFont ForPixelRatio(QFont font, std::string_view requested, qreal pixelRatio, qreal logicalDpi) {
    const QString face = ToQString(requested);
    if (pixelRatio >= kSmoothTextPixelRatio) {
        font.setStyleStrategy(QFont::PreferDefault);
        font.setFamilies({face});
        return font;
    }
    font.setStyleStrategy(QFont::NoAntialias);
    const int pixels = PixelSize(font, logicalDpi);
    for (const QString& standIn : StandInsFor(requested)) {
        if (EmbeddedBitmapSizes(standIn).contains(pixels)) {
            // Qt draws a face's own bitmaps where it has them at the size and antialiasing
            // is off. The requested name follows for any glyph the face lacks.
            font.setFamilies({standIn, face});
            return font;
        }
    }
    font.setFamilies({face});
    return font;
}

void InstallFonts() {
    for (const FaceMapping& mapping : kFaceMappings) {
        QFont::insertSubstitutions(ToQString(mapping.requested), StandInsFor(mapping.requested));
    }
    QFont controls(ToQString(kControlsFace));
    controls.setPointSizeF(kControlsPointSize);
    const QScreen* screen = QGuiApplication::primaryScreen();
    QApplication::setFont(ForPixelRatio(controls, kControlsFace, HighestPixelRatio(),
                                        screen != nullptr ? screen->logicalDotsPerInchY() : 96));
    if (QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty()) {
        std::fprintf(stderr,
                     "korvel: no installed font can show Chinese, so the window's texts show as "
                     "empty boxes; install the packages %s\n",
                     qPrintable(PackagesToInstall()));
    }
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
