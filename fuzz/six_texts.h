// How the click harnesses split a fuzz input into the six field texts, in the order of the
// field table (calc/fields.h): five texts each ended by a backslash and one more character
// ("\\" stands for a backslash), then the rest. The seed corpus is written in this form, so
// both harnesses share it.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include <fuzzer/FuzzedDataProvider.h>

#include "calc/fields.h"

namespace korvel::fuzz {

using SixTexts = std::array<std::string, kFields.size()>;

inline SixTexts SplitSixTexts(FuzzedDataProvider& provider) {
    SixTexts parts;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        parts[i] = provider.ConsumeRandomLengthString();
    }
    parts.back() = provider.ConsumeRemainingBytesAsString();
    return parts;
}

// The texts as the calculation reads them; they must outlive the InputTexts.
inline InputTexts ViewOf(const SixTexts& parts) {
    std::array<std::string_view, kFields.size()> views;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        views[i] = parts[i];
    }
    return TextsOf(views);
}

}  // namespace korvel::fuzz
