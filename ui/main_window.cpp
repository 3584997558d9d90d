/*
 * Builds the program's window from the control table, one widget per record, then wires its two
 * buttons and the panel menu. The constructor creates every control through Create, which finds
 * each record's parent by name with Find, then caches the panel, the logo and the six field
 * widgets and applies the stacking and tab order tables. Load fills the lists afterwards. A click
 * reads the six fields' texts, runs calculator_ on them through OutcomeOfClick, renders the
 * outcome in the panel and keeps the texts for the calculation sheet.
 */
#include "ui/main_window.h"

#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRegion>
#include <QString>
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "calc/calculation.h"
#include "form/click.h"
#include "form/control_table.h"
#include "ui/artwork.h"
#include "ui/fields.h"
#include "ui/panel_menu.h"
#include "ui/result_panel.h"
#include "ui/toolkit.h"

namespace korvel::ui {
namespace {

using form::ControlKind;
using form::ControlRecord;
using form::ControlRole;
using form::kControls;
using form::TwipsToPixels;

// A fixed dialog: title with system menu and close box, nothing else.
constexpr Qt::WindowFlags kWindowFlags = Qt::Dialog | Qt::CustomizeWindowHint |
                                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowCloseButtonHint;

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The result of FindControl is dereferenced without a check, so the name must be one the control
// table holds.
const ControlRecord& RecordOf(std::string_view name) {
    return *form::FindControl(name);
}

std::string_view NameOf(ControlRole role) {
    return form::ControlWithRole(role).name;
}

// Labels and frames stay out of the tab chain; every other control kind is linked into it.
bool TakesFocus(ControlKind kind) {
    return kind != ControlKind::Label && kind != ControlKind::Frame;
}

}  // namespace

PanelOutcome FaultOutcome() {
    return MessageOutcome(MessageId::CalculationFault);
}

// calculator_ starts as CalculateOutcome; SetCalculator can replace it later.
MainWindow::MainWindow() : QWidget(nullptr, kWindowFlags), calculator_(&CalculateOutcome) {
    setObjectName(ToQString(form::kWindowName));
    setWindowTitle(ToQString(form::kWindowTitle));
    setWindowIcon(KorvelIcon());
    setFixedSize(TwipsToPixels(form::kClientWidthTwips), TwipsToPixels(form::kClientHeightTwips));

    // Creation follows table order, and Create looks up a record's parent by name, so a parent's
    // record has to come before its children's, or Find finds no parent yet.
    for (const ControlRecord& record : kControls) {
        Create(record.name);
    }
    // These lookups run only after the loop, when every control exists.
    panel_ = Find<ResultPanel>(NameOf(ControlRole::Panel));
    logo_ = Find<QLabel>(NameOf(ControlRole::Logo));
    // fields_ is indexed by Index of the field, so its order follows the field table, not the
    // control table.
    for (const FieldRecord& field : kFields) {
        fields_[Index(field.field)] = Find<QWidget>(form::ControlFeeding(field.field).name);
    }
    // Stacking and tab order both look up widgets by name, so they need every widget created
    // first.
    ApplyStacking();
    ApplyTabOrder();

    connect(Find<QPushButton>(NameOf(ControlRole::Calculate)), &QPushButton::clicked, this,
            [this] { OnCalculateClick(); });
    connect(Find<QPushButton>(NameOf(ControlRole::Exit)), &QPushButton::clicked, this,
            [this] { OnExitClick(); });
    InstallPanelMenu(*this);
    // The first field to type into when the window first shows.
    Find<QWidget>(NameOf(ControlRole::FirstFocus))->setFocus(Qt::OtherFocusReason);
}

template <class Widget>
Widget* MainWindow::Find(std::string_view name) const {
    // The window is not a child of itself, so its own name is matched here; dynamic_cast gives
    // null when the widget has another type or no widget has that name.
    if (name == form::kWindowName) {
        return dynamic_cast<Widget*>(const_cast<MainWindow*>(this));
    }
    return dynamic_cast<Widget*>(findChild<QWidget*>(ToQString(name)));
}

QWidget* MainWindow::Create(std::string_view name) {
    const ControlRecord& record = RecordOf(name);
    QWidget* parent = Find<QWidget>(record.parent);
    // Places are measured from the parent's client area: inside a picture box's border.
    QPoint origin(0, 0);
    // Only a ResultPanel parent shifts the origin; under the window or a frame it stays at 0,0. If
    // the panel's contentsRect starts at (2,2), a child at 0 twips lands at pixel 2.
    if (auto* panel = dynamic_cast<ResultPanel*>(parent)) {
        origin = panel->contentsRect().topLeft();
    }
    const QString text = ToQString(record.text);

    QWidget* widget = nullptr;
    switch (record.kind) {
        case ControlKind::PictureBox:
            // A picture box placed directly on the window becomes the result panel; one nested in
            // another becomes the logo label.
            if (parent == this) {
                widget = new ResultPanel(parent);
            } else {
                auto* logo = new QLabel(parent);
                logo->setPixmap(LogoPixmap());
                logo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                widget = logo;
            }
            // Both picture boxes take focus by tab and by click, like the other focusable
            // controls.
            widget->setFocusPolicy(Qt::StrongFocus);
            break;
        case ControlKind::CommandButton: {
            auto* button = new QPushButton(text, parent);
            // Enter on the focused button presses it, as everywhere on the users' desktop.
            // Outside a QDialog that is all autoDefault does: no button becomes the default
            // one, so Enter in a field presses nothing, and Esc closes nothing.
            button->setAutoDefault(true);
            button->setDefault(false);
            widget = button;
            break;
        }
        case ControlKind::Frame:
            widget = new QGroupBox(parent);
            break;
        case ControlKind::ComboBox: {
            auto* combo = new ListField(parent);
            combo->setEditable(true);
            // The list keeps the order of adding; what is typed is read, never added, and
            // never completed from the list behind the user's back.
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->setCompleter(nullptr);
            combo->setValidator(new FieldText(0, combo));
            KeepsWhatItIsGiven(*combo->lineEdit());
            widget = combo;
            break;
        }
        case ControlKind::TextBox: {
            auto* field = new QLineEdit(parent);
            // The text box's validator gets the record's maxLength, while a list field's validator
            // above gets 0.
            field->setValidator(new FieldText(record.maxLength, field));
            KeepsWhatItIsGiven(*field);
            widget = field;
            break;
        }
        case ControlKind::Label: {
            auto* label = new QLabel(text, parent);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setWordWrap(false);
            widget = label;
            break;
        }
    }
    // The object name must be set before the next Create call, which finds this widget by name
    // when it is a parent.
    widget->setObjectName(ToQString(record.name));
    // Twips from the record are converted to pixels, and the result is offset by the parent's
    // client origin.
    widget->setGeometry(origin.x() + TwipsToPixels(record.left),
                        origin.y() + TwipsToPixels(record.top), TwipsToPixels(record.width),
                        TwipsToPixels(record.height));
    // Only the WindowText role is changed, and only for records that carry a colour; all other
    // roles keep their defaults.
    if (record.textColour) {
        QPalette colours = widget->palette();
        colours.setColor(
            QPalette::WindowText,
            QColor(record.textColour->red, record.textColour->green, record.textColour->blue));
        widget->setPalette(colours);
    }
    if (auto* panel = dynamic_cast<ResultPanel*>(parent)) {
        // The logo box is larger than the panel's inner area; the panel's border clips it.
        widget->setMask(QRegion(QRect(QPoint(0, 0), panel->contentsRect().size())));
    }
    return widget;
}

void MainWindow::ApplyStacking() {
    // The front-to-back list is walked from its end, and each raise puts a widget above its
    // siblings, so the first entry ends up in front. For A, B, C the calls run C, B, A, leaving A
    // on top.
    for (auto name = form::kStackingFrontToBack.rbegin(); name != form::kStackingFrontToBack.rend();
         ++name) {
        Find<QWidget>(*name)->raise();
    }
}

void MainWindow::ApplyTabOrder() {
    std::vector<const ControlRecord*> order;
    for (const ControlRecord& record : kControls) {
        if (TakesFocus(record.kind)) {
            order.push_back(&record);
        }
    }
    std::sort(order.begin(), order.end(), [](const ControlRecord* a, const ControlRecord* b) {
        return a->tabIndex < b->tabIndex;
    });
    // Each adjacent pair is chained, so the order runs through the sorted list; with fewer than
    // two controls nothing is set.
    for (std::size_t i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(Find<QWidget>(order[i - 1]->name), Find<QWidget>(order[i]->name));
    }
}

void MainWindow::Load() {
    for (const form::ItemList& list : form::kLoadAppends) {
        QComboBox& combo = *Find<QComboBox>(list.combo);
        // Items are added in the order the list gives them, exactly count of them; the NoInsert
        // policy affects only typed text, not these adds.
        for (std::size_t i = 0; i < list.count; ++i) {
            AddItem(combo, list.items[i]);
        }
    }
}

void MainWindow::OnCalculateClick() {
    // The panel is prepared before the fields are read, and texts[i] takes the field in slot i,
    // matching fields_ order.
    PreparePanel(*panel_, *logo_);
    form::FieldTexts texts;
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        texts[i] = ReadText(*fields_[i]);
    }
    RenderOutcome(*panel_, form::OutcomeOfClick(texts, calculator_));
    // The texts are stored only after the outcome is rendered, so the sheet always belongs to the
    // click that drew the panel.
    lastTexts_ = std::move(texts);
}

void MainWindow::OnExitClick() {
    EndProgram();
}

}  // namespace korvel::ui
