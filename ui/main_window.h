// The program's one window, Form1: built from the control table, filled by its Load event,
// and the two click handlers of its buttons.
#pragma once

#include <QWidget>
#include <memory>
#include <string_view>

#include "calc/inputs.h"
#include "calc/panel_outcome.h"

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
    using Calculator = PanelOutcome (*)(const InputTexts&);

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

  private:
    QWidget* Create(std::string_view name);
    template <class Widget>
    Widget* Find(std::string_view name) const;
    void ApplyStacking();
    void ApplyTabOrder();

    ResultPanel* panel_ = nullptr;
    QLabel* logo_ = nullptr;
    // The six input fields, top of the window down (their Qt object names in the comments).
    QComboBox* widthBox_ = nullptr;       // Combo2, belt width, mm
    QComboBox* speedBox_ = nullptr;       // Combo1, belt speed, m/s
    QComboBox* diameterBox_ = nullptr;    // Combo3, drum diameter, mm
    QLineEdit* lengthField_ = nullptr;    // Text1, horizontal projected length, mm
    QLineEdit* capacityField_ = nullptr;  // Text2, conveying capacity, t/h
    QLineEdit* liftField_ = nullptr;      // Text3, lift height, mm
    Calculator calculator_;
};

}  // namespace korvel::ui
