// The result panel Picture1: a green picture box that draws one outcome in red, line by line
// from its top-left corner, and the two operations a click runs on it.
//
// The panel keeps the outcome it was last told to draw and draws it again on every repaint,
// so the result survives being covered, exposed or restored.
#pragma once

#include <QFont>
#include <QFrame>
#include <QPointF>
#include <QRgb>
#include <QString>
#include <optional>
#include <vector>

#include "calc/panel_outcome.h"
#include "form/panel.h"

class QPaintDevice;

namespace korvel::ui {

inline constexpr QRgb kPanelGround =
    qRgb(form::kPanelGround.red, form::kPanelGround.green, form::kPanelGround.blue);
inline constexpr QRgb kPanelInk =
    qRgb(form::kPanelInk.red, form::kPanelInk.green, form::kPanelInk.blue);

// One text line as the panel prints it: its top-left corner in the panel's inner area.
struct PrintedLine {
    QPointF topLeft;
    QString text;
};

// Where an outcome's lines go: the outcome's font, its line height and the text lines.
struct PanelLayout {
    QFont font;
    qreal lineHeight = 0;
    std::vector<PrintedLine> lines;
};

// Runs the print steps of an outcome without drawing: size, then face, then each step ending
// its line. The line height is the font's line spacing, leading included. The indent item n
// moves to column n of the line, columns counted from 1 at the left edge, each as wide as
// the font's average character.
PanelLayout LayOutOutcome(const PanelOutcome& outcome, const QFont& current,
                          const QPaintDevice* device);

class ResultPanel : public QFrame {
    Q_OBJECT

  public:
    explicit ResultPanel(QWidget* parent);

    // Fills the inner area with the ground colour; the print position goes to the top left.
    void Clear();
    // Draws one outcome and keeps it for later repaints. The font stays set afterwards.
    void Draw(const PanelOutcome& outcome);

    const std::optional<PanelOutcome>& Kept() const { return kept_; }
    // Where the lines of the kept outcome go (empty when the panel is clear).
    PanelLayout Layout() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::optional<PanelOutcome> kept_;
};

// Hides the logo, shows the panel and clears it: the first thing every click does.
void PreparePanel(ResultPanel& panel, QWidget& logo);
// Draws the one outcome of a click on the prepared panel.
void RenderOutcome(ResultPanel& panel, const PanelOutcome& outcome);

}  // namespace korvel::ui
