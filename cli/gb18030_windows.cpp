#include "cli/gb18030_windows.h"

#include <windows.h>

namespace korvel::cli {
namespace {

constexpr UINT kGb18030 = 54936;
constexpr UINT kGbk = 936;

// The bytes of the GB18030 character at the start of `bytes` as its form gives them: 1, 2 or
// 4; 0 when the bytes end inside it; -1 when no character begins so. Whether the character
// is one the code page assigns is MultiByteToWideChar's to say.
int CharacterLength(std::string_view bytes) {
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    auto digit = [](unsigned char byte) { return byte >= 0x30 && byte <= 0x39; };
    auto lead = [](unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; };
    if (at(0) < 0x80) {
        return 1;
    }
    if (!lead(at(0))) {
        return -1;
    }
    if (bytes.size() < 2) {
        return 0;
    }
    if ((at(1) >= 0x40 && at(1) <= 0x7E) || (at(1) >= 0x80 && at(1) <= 0xFE)) {
        return 2;
    }
    if (!digit(at(1))) {
        return -1;
    }
    if (bytes.size() < 3) {
        return 0;
    }
    if (!lead(at(2))) {
        return -1;
    }
    if (bytes.size() < 4) {
        return 0;
    }
    return digit(at(3)) ? 4 : -1;
}

// Whole characters to UTF-16 (appended); false when the code page refuses one of them.
bool Widen(UINT codePage, std::string_view bytes, std::wstring& utf16) {
    if (bytes.empty()) {
        return true;
    }
    const int size = static_cast<int>(bytes.size());
    const int units =
        MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (units <= 0) {
        return false;
    }
    const std::size_t start = utf16.size();
    utf16.resize(start + static_cast<std::size_t>(units));
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, utf16.data() + start,
                        units);
    return true;
}

void AppendUtf8(std::wstring_view utf16, std::string& utf8) {
    if (utf16.empty()) {
        return;
    }
    const int size = static_cast<int>(utf16.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    const std::size_t start = utf8.size();
    utf8.resize(start + static_cast<std::size_t>(length));
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, utf8.data() + start, length, nullptr,
                        nullptr);
}

}  // namespace

WindowsGb18030::WindowsGb18030() : codePage_(IsValidCodePage(kGb18030) ? kGb18030 : kGbk) {}

WindowsGb18030::Converted WindowsGb18030::Convert(std::string_view bytes, bool last,
                                                  std::string& utf8) {
    Converted converted;
    // The whole characters first, by their form; then the code page converts them.
    std::size_t whole = 0;
    while (whole < bytes.size()) {
        const int length = CharacterLength(bytes.substr(whole));
        if (length <= 0) {
            converted.invalid = length < 0 || last;
            break;
        }
        whole += static_cast<std::size_t>(length);
    }
    utf16_.clear();
    if (!Widen(codePage_, bytes.substr(0, whole), utf16_)) {
        // A character the code page does not assign: the ones before it are kept.
        utf16_.clear();
        std::size_t good = 0;
        while (good < whole) {
            const auto length = static_cast<std::size_t>(CharacterLength(bytes.substr(good)));
            if (!Widen(codePage_, bytes.substr(good, length), utf16_)) {
                break;
            }
            good += length;
        }
        whole = good;
        converted.invalid = true;
    }
    AppendUtf8(utf16_, utf8);
    converted.consumed = whole;
    return converted;
}

}  // namespace korvel::cli
