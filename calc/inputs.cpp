/*
 * Turns the six typed texts into the numbers a calculation uses, and checks them. ReadInputs takes
 * each text's leading number, CheckCompleteness rejects any empty field, and the two finiteness
 * checks split the values between the limit rules and the drive computation.
 */
#include "calc/inputs.h"

#include <cmath>

#include "calc/numbers.h"

namespace korvel {
namespace {

float ToSingle(std::string_view text) {
    return static_cast<float>(TextToNumber(text));
}

// mm typed, m carried: the division happens in double, the rounding to single once after it.
float MillimetresToMetres(std::string_view text) {
    // The division is done before the one rounding to single, so a millimetre value is rounded
    // only once.
    return static_cast<float>(TextToNumber(text) / 1000.0);
}

}  // namespace

ConveyorInputs ReadInputs(const InputTexts& texts) {
    return {.width = ToSingle(texts.width),
            .speed = ToSingle(texts.speed),
            .diameter = MillimetresToMetres(texts.diameter),
            .length = MillimetresToMetres(texts.length),
            .capacity = ToSingle(texts.capacity),
            .lift = MillimetresToMetres(texts.lift)};
}

std::optional<MessageId> CheckCompleteness(const InputTexts& texts) {
    for (std::string_view text :
         {texts.length, texts.capacity, texts.lift, texts.speed, texts.width, texts.diameter}) {
        if (text.empty()) {
            // A text of blanks is not empty, so it passes here and is then read as 0.
            return MessageId::MissingParameters;
        }
    }
    return std::nullopt;
}

bool LimitInputsFinite(const ConveyorInputs& inputs) {
    return std::isfinite(inputs.width) && std::isfinite(inputs.speed) &&
           std::isfinite(inputs.capacity);
}

bool DriveInputsFinite(const ConveyorInputs& inputs) {
    return std::isfinite(inputs.length) && std::isfinite(inputs.lift) &&
           std::isfinite(inputs.diameter);
}

}  // namespace korvel
