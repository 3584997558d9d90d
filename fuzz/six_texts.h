// How the click harnesses split a fuzz input into the six field texts, in the window's order
// width, speed, diameter, length, capacity, lift: five texts each ended by a backslash and
// one more character ("\\" stands for a backslash), then the rest. The seed corpus is
// written in this form, so both harnesses share it.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

namespace korvel::fuzz {

inline std::array<std::string, 6> SixTexts(FuzzedDataProvider& provider) {
    std::array<std::string, 6> parts;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        parts[i] = provider.ConsumeRandomLengthString();
    }
    parts[5] = provider.ConsumeRemainingBytesAsString();
    return parts;
}

}  // namespace korvel::fuzz
