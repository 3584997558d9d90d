#include "win/text.h"

#include <windows.h>

#include <algorithm>
#include <utility>

namespace korvel::win {
namespace {

bool IsHigh(wchar_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLow(wchar_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The UTF-16 units of the character that ends just before `end`.
std::size_t UnitsBefore(std::wstring_view text, std::size_t end) {
    return end >= 2 && IsLow(text[end - 1]) && IsHigh(text[end - 2]) ? 2 : 1;
}

}  // namespace

std::wstring Widen(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, text.data(), units);
    return text;
}

std::string Narrow(std::wstring_view utf16) {
    if (utf16.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf16.size());
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, text.data(), bytes, nullptr, nullptr);
    return text;
}

std::size_t CharacterCount(std::wstring_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1])) {
            ++i;
        }
        ++count;
    }
    return count;
}

LimitedText LimitCharacters(std::wstring text, std::size_t caret, std::size_t limit) {
    const std::size_t count = CharacterCount(text);
    std::size_t excess = count > limit ? count - limit : 0;
    std::size_t end = std::min(caret, text.size());
    // A caret between the two halves of a pair belongs after the pair.
    if (end > 0 && end < text.size() && IsHigh(text[end - 1]) && IsLow(text[end])) {
        ++end;
    }
    for (; excess > 0 && end > 0; --excess) {
        const std::size_t units = UnitsBefore(text, end);
        text.erase(end - units, units);
        end -= units;
    }
    for (; excess > 0; --excess) {
        text.erase(text.size() - UnitsBefore(text, text.size()));
    }
    return {std::move(text), end};
}

}  // namespace korvel::win
