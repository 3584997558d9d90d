// korvel-icon-png: writes one of the program's XPM icons as the PNG that the desktop's icon
// theme reads. The window compiles the XPMs in; the menu and the file manager want PNG files
// of the same pixels, so they are made from the same drawings at build time rather than kept
// as second copies that could drift.
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

int Fail(const char* what, const char* path) {
    std::fprintf(stderr, "korvel-icon-png: %s: %s\n", path, what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: korvel-icon-png ICON.xpm SIZE OUT.png\n");
        return 2;
    }
    const char* input = argv[1];
    const char* sizeText = argv[2];
    const char* output = argv[3];

    int size = 0;
    const char* sizeEnd = sizeText + std::strlen(sizeText);
    if (const auto [end, error] = std::from_chars(sizeText, sizeEnd, size);
        error != std::errc{} || end != sizeEnd || size <= 0) {
        return Fail("the size is not a positive whole number", sizeText);
    }

    const QImage icon(QString::fromLocal8Bit(input), "XPM");
    if (icon.isNull()) {
        return Fail("cannot read it as XPM", input);
    }
    // The theme folder names the size; an icon of another size in it would be scaled by
    // every desktop that shows it, so a mix-up of the two drawings stops the build.
    if (icon.width() != size || icon.height() != size) {
        return Fail("the drawing does not have the size asked for", input);
    }

    QImageWriter writer(QString::fromLocal8Bit(output), "png");
    if (!writer.write(icon.convertToFormat(QImage::Format_ARGB32))) {
        return Fail(writer.errorString().toLocal8Bit().constData(), output);
    }
    return 0;
}
