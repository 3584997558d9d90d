/*
 * Copies the field texts into views, builds the calculation's inputs from them and runs the
 * calculator. Any exception becomes the calculation-fault message rather than escaping the click.
 * The one-argument form uses CalculateOutcome.
 */
#include "form/click.h"

#include <exception>

#include "calc/calculation.h"
#include "calc/messages.h"

namespace korvel::form {

PanelOutcome OutcomeOfClick(const FieldTexts& texts, Calculator calculate) {
    std::array<std::string_view, kFields.size()> byField;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        byField[i] = texts[i];
    }
    try {
        return calculate(TextsOf(byField));
    } catch (const std::exception&) {
        return MessageOutcome(MessageId::CalculationFault);
    } catch (...) {
        return MessageOutcome(MessageId::CalculationFault);
    }
}

PanelOutcome OutcomeOfClick(const FieldTexts& texts) {
    return OutcomeOfClick(texts, &CalculateOutcome);
}

}  // namespace korvel::form
