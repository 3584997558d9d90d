#include "ui/result_panel.h"

#include <QApplication>
#include <QColor>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

#include "ui/fonts.h"

namespace korvel::ui {
namespace {

// The panel's font while the lines of one outcome are placed.
class Printer {
  public:
    Printer(const QFont& current, const QPaintDevice* device) : font_(current), device_(device) {}

    void SetFontSize(float points) { font_ = WithPointSize(font_, points); }
    void SetFontFace(std::string_view face) {
        font_ = WithFace(font_, face);
        // Crisp or smooth, as the panel's screen wants it.
        if (device_ != nullptr) {
            font_ =
                ForPixelRatio(font_, face, device_->devicePixelRatioF(), device_->logicalDpiY());
        }
    }

    // A line of form::PlaceLines: its line at the font's line spacing, its indent in the
    // font's average characters.
    void Print(const form::PlacedLine& placed, std::vector<PrintedLine>& lines) const {
        const QFontMetricsF metrics = Metrics();
        const QString line =
            QString::fromUtf8(placed.text.data(), static_cast<qsizetype>(placed.text.size()));
        lines.push_back({QPointF(placed.indentColumns * metrics.averageCharWidth(),
                                 placed.line * metrics.lineSpacing()),
                         line});
    }

    const QFont& Font() const { return font_; }
    QFontMetricsF Metrics() const { return QFontMetricsF(font_, device_); }

  private:
    QFont font_;
    const QPaintDevice* device_;
};

// The classic two-pixel sunken border in the system's shades, whatever the style's own
// frames look like; it must not take its shades from the green ground. Drawn as filled
// one-pixel bands, so that it stays two pixels wide under high-DPI scaling.
void DrawSunkenBorder(QPainter& painter, QRect box, const QPalette& system) {
    const auto ring = [&painter](QRect r, const QBrush& topLeft, const QBrush& bottomRight) {
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
        painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
        painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
        painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
    };
    ring(box, system.dark(), system.light());
    ring(box.adjusted(1, 1, -1, -1), system.shadow(), system.midlight());
}

}  // namespace

PanelLayout LayOutOutcome(const PanelOutcome& outcome, const QFont& current,
                          const QPaintDevice* device) {
    Printer printer(current, device);
    printer.SetFontSize(outcome.fontSize);
    printer.SetFontFace(outcome.fontFace);

    PanelLayout layout;
    for (const form::PlacedLine& placed : form::PlaceLines(outcome)) {
        printer.Print(placed, layout.lines);
    }
    layout.font = printer.Font();
    layout.lineHeight = printer.Metrics().lineSpacing();
    return layout;
}

ResultPanel::ResultPanel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(kPanelGround));
    colours.setColor(QPalette::WindowText, QColor(kPanelInk));
    setPalette(colours);
    setAutoFillBackground(true);
}

void ResultPanel::Clear() {
    kept_.reset();
    update();
}

void ResultPanel::Draw(const PanelOutcome& outcome) {
    kept_ = outcome;
    // The panel's font keeps the last size and face between clicks.
    setFont(LayOutOutcome(outcome, font(), this).font);
    update();
}

PanelLayout ResultPanel::Layout() const {
    if (!kept_) {
        return {};
    }
    return LayOutOutcome(*kept_, font(), this);
}

void ResultPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawSunkenBorder(painter, rect(), QApplication::palette());
    if (!kept_) {
        return;
    }
    const PanelLayout layout = Layout();
    // Text that runs past the right or bottom edge is cut off there, never wrapped.
    const QRect inner = contentsRect();
    painter.setClipRect(inner);
    painter.translate(inner.topLeft());
    painter.setFont(layout.font);
    painter.setPen(QColor(kPanelInk));
    const qreal ascent = QFontMetricsF(layout.font, this).ascent();
    for (const PrintedLine& line : layout.lines) {
        painter.drawText(QPointF(line.topLeft.x(), line.topLeft.y() + ascent), line.text);
    }
}

void PreparePanel(ResultPanel& panel, QWidget& logo) {
    logo.hide();
    panel.show();
    panel.Clear();
}

void RenderOutcome(ResultPanel& panel, const PanelOutcome& outcome) {
    panel.Draw(outcome);
}

}  // namespace korvel::ui
