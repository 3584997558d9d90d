// The program's one window, Form1: built from the control table, filled by its Load event,
// and the two click handlers of its buttons.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "calc/fields.h"
#include "calc/inputs.h"
#include "calc/panel_outcome.h"
#include "form/click.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvel::ui {

class ResultPanel;

// What a click shows when the calculation fails in a way it should never fail.
PanelOutcome FaultOutcome();

class MainWindow : public QWidget {
  public:
    // The calculation a click runs: the six texts in, the one outcome out.
    using Calculator = form::Calculator;

    MainWindow();

    // The Load event: the 23 appends to the three lists, before the window is first shown.
    void Load();
    // The Click event of Command1: one calculation from the six fields into the panel.
    void OnCalculateClick();
    // The Click event of Command2: the program ends.
    void OnExitClick();

    ResultPanel& Panel() const { return *panel_; }
    QLabel& Logo() const { return *logo_; }

    // Lets a test put a failing calculation behind the button.
    void SetCalculator(Calculator calculator) { calculator_ = calculator; }

    // The six texts of the last click, for its calculation sheet; none before the first.
    const std::optional<form::FieldTexts>& LastTexts() const { return lastTexts_; }
    // Where 计算书… hands the sheet's file (ui/panel_menu.h): the default browser unless a
    // test catches it. True when it was handed on.
    using SheetOpener = std::function<bool(const QString& path)>;
    void SetSheetOpener(SheetOpener opener) { sheetOpener_ = std::move(opener); }
    const SheetOpener& GetSheetOpener() const { return sheetOpener_; }

  private:
    QWidget* Create(std::string_view name);
    template <class Widget>
    Widget* Find(std::string_view name) const;
    void ApplyStacking();
    void ApplyTabOrder();

    ResultPanel* panel_ = nullptr;
    QLabel* logo_ = nullptr;
    // The six input fields by Field, in the order of the calculation's field table; the
    // control table says which control holds which.
    std::array<QWidget*, kFields.size()> fields_{};
    Calculator calculator_;
    std::optional<form::FieldTexts> lastTexts_;
    SheetOpener sheetOpener_;
};

}  // namespace korvel::ui
