/*
 * Builds what the panel menu's items produce: the copied text from an outcome's text lines, and a
 * one-conveyor HTML calculation sheet from the six field texts.
 */
#include "form/panel_menu.h"

#include <cstddef>
#include <utility>

#include "calc/fields.h"
#include "plant/sheet.h"

namespace korvel::form {

std::string CopiedText(const PanelOutcome& outcome) {
    std::string text;
    for (const PrintStep& step : outcome.steps) {
        // Empty lines are skipped, so an outcome of two empty lines then a message copies as the
        // message and one "\n".
        if (step.kind == StepKind::TextLine) {
            text += step.text;
            text += '\n';
        }
    }
    return text;
}

std::string SheetOfClick(const FieldTexts& texts, std::string date) {
    std::array<std::string_view, kFields.size()> views;
    for (std::size_t i = 0; i < views.size(); ++i) {
        views[i] = texts[i];
    }
    plant::SheetBook book({.date = std::move(date)});
    book.Add(plant::ConveyorOfTexts(TextsOf(views), "", ""));
    return book.Document();
}

}  // namespace korvel::form
