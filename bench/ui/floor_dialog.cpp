// The floor for Korvel's start-up: the barest Qt dialog with the same size and the same
// controls, and nothing else. No fonts mapped, no icon, no locale, no item lists, no
// window-manager hints, no calculation. Whatever Korvel needs beyond this is its own cost.
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QString>
#include <array>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Floor"));
    dialog.setFixedSize(479, 224);

    // The same captions, so both windows draw the same Chinese glyphs.
    const std::array<QString, 6> captions{
        QStringLiteral("带    宽 ( mm )："), QStringLiteral("带    速 (m/s )："),
        QStringLiteral("电筒直径 ( mm )："), QStringLiteral(" 水平投影长 (mm)："),
        QStringLiteral("输 送  量 (h/t)："), QStringLiteral("提升高度 ( mm )：")};
    for (int row = 0; row < 6; ++row) {
        auto* label = new QLabel(captions[static_cast<std::size_t>(row)], &dialog);
        label->setGeometry(16, 16 + 28 * row, 100, 20);
    }
    auto* fieldFrame = new QFrame(&dialog);
    fieldFrame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    fieldFrame->setGeometry(120, 0, 105, 185);
    for (int row = 0; row < 3; ++row) {
        auto* combo = new QComboBox(&dialog);
        combo->setEditable(true);
        combo->setGeometry(128, 12 + 28 * row, 89, 22);
        auto* field = new QLineEdit(&dialog);
        field->setGeometry(128, 96 + 28 * row, 89, 23);
    }
    auto* buttonFrame = new QFrame(&dialog);
    buttonFrame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    buttonFrame->setGeometry(280, 181, 177, 41);
    auto* calculate = new QPushButton(QStringLiteral("计算功率"), &dialog);
    calculate->setGeometry(296, 192, 73, 25);
    auto* exit = new QPushButton(QStringLiteral("退 出"), &dialog);
    exit->setGeometry(376, 192, 73, 25);
    QObject::connect(exit, &QPushButton::clicked, &application, &QApplication::quit);

    // Two picture-like labels: a green panel and a box over it.
    auto* panel = new QLabel(&dialog);
    panel->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    QPalette green = panel->palette();
    green.setColor(QPalette::Window, QColor(0, 255, 0));
    panel->setPalette(green);
    panel->setAutoFillBackground(true);
    panel->setGeometry(240, 8, 225, 177);
    auto* cover = new QLabel(panel);
    cover->setGeometry(2, 2, 221, 173);

    dialog.show();
    return QApplication::exec();
}
