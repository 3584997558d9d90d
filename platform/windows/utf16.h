// UTF-8 to UTF-16 and back with Windows' own converter, for both Windows programs (korvel.exe,
// win/, and korvel-calc.exe, cli/io_windows.cpp), each taking it from here rather than from
// the other's folder: the calculation and the plant-list core work in UTF-8, Windows in
// UTF-16. An invalid sequence (a lone surrogate) becomes U+FFFD. Header-only: the two
// programs' builds need no library for it.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace korvel::platform {

inline std::wstring Widen(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, text.data(), units);
    return text;
}

inline std::string Narrow(std::wstring_view utf16) {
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

}  // namespace korvel::platform
