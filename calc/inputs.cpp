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
    return static_cast<float>(TextToNumber(text) / 1000.0);
}

}  // namespace

void ReadLimitInputs(const InputTexts& texts, ConveyorInputs& inputs) {
    inputs.speed = ToSingle(texts.speed);
    inputs.capacity = ToSingle(texts.capacity);
    inputs.width = ToSingle(texts.width);
}

void ReadDriveInputs(const InputTexts& texts, ConveyorInputs& inputs) {
    inputs.length = MillimetresToMetres(texts.length);
    inputs.lift = MillimetresToMetres(texts.lift);
    inputs.diameter = MillimetresToMetres(texts.diameter);
}

ConveyorInputs ReadInputs(const InputTexts& texts) {
    ConveyorInputs inputs;
    ReadLimitInputs(texts, inputs);
    ReadDriveInputs(texts, inputs);
    return inputs;
}

PanelOutcome MissingParametersOutcome() {
    return MessageOutcome(20, kFaceXingKai, 2, "参数不全，请重输", 1);
}

bool IsComplete(const InputTexts& texts) {
    for (std::string_view text :
         {texts.length, texts.capacity, texts.lift, texts.speed, texts.width, texts.diameter}) {
        if (text.empty()) {
            return false;
        }
    }
    return true;
}

std::optional<PanelOutcome> CheckCompleteness(const InputTexts& texts) {
    if (IsComplete(texts)) {
        return std::nullopt;
    }
    return MissingParametersOutcome();
}

bool LimitInputsFinite(const ConveyorInputs& inputs) {
    return std::isfinite(inputs.width) && std::isfinite(inputs.speed) &&
           std::isfinite(inputs.capacity);
}

bool DriveInputsFinite(const ConveyorInputs& inputs) {
    return std::isfinite(inputs.length) && std::isfinite(inputs.lift) &&
           std::isfinite(inputs.diameter);
}

bool AllFinite(const ConveyorInputs& inputs) {
    return LimitInputsFinite(inputs) && DriveInputsFinite(inputs);
}

}  // namespace korvel
