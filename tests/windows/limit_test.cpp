// What a text box keeps of what is typed (win/text.h), case by case: invisible format
// characters go, the caret staying among the characters kept; what is typed or pasted past
// the limit is taken off before the caret, and a character (a surrogate pair, a letter with
// its accent) stays whole. Clusters come from Uniscribe, here wine's.
#include <cstdio>
#include <string>

#include "win/text.h"

namespace {

struct Case {
    const char* what;
    std::wstring text;
    std::size_t caret;
    std::size_t limit;
    std::wstring want;
    std::size_t wantCaret;
};

// U+1F600 (a face) as its surrogate pair, one character.
const std::wstring kFace = L"\xD83D\xDE00";
// "e" and a combining acute accent: one character.
const std::wstring kAccented = L"e\x0301";
// Devanagari ka, a zero-width joiner and a virama: one character to wine's Uniscribe, the
// joiner inside it.
const std::wstring kJoinedKa = L"\x0915\x200D\x094D";
// The flag of China: two regional indicators.
const std::wstring kFlag = L"\xD83C\xDDE8\xD83C\xDDF3";
// Man, woman, girl joined by zero-width joiners.
const std::wstring kFamily = L"\xD83D\xDC68\x200D\xD83D\xDC69\x200D\xD83D\xDC67";

}  // namespace

int wmain() {
    const Case cases[] = {
        {"within the limit: unchanged", L"50000", 5, 6, L"50000", 5},
        {"a seventh key at the end is refused", L"5000001", 7, 6, L"500000", 6},
        {"a key typed in the middle of a full field is refused", L"500x000", 4, 6, L"500000", 3},
        {"a paste keeps its first characters", L"12345678", 8, 4, L"1234", 4},
        {"a pasted face counts as one character", L"12345" + kFace, 7, 6, L"12345" + kFace, 7},
        {"a face past the limit goes whole, no half left", L"123456" + kFace, 8, 6, L"123456", 6},
        {"a caret between the halves of a pair", L"123456" + kFace, 7, 6, L"123456", 6},
        {"a text set with the caret at its start loses its end", L"1234567", 0, 6, L"123456", 0},
        {"a lone high surrogate is one character",
         L"12345\xD83D"
         L"6",
         7, 6, L"12345\xD83D", 6},
        {"Chinese characters are one each", L"五千米长度多", 6, 4, L"五千米长", 4},
        {"a letter with its accent is one character", L"12345" + kAccented, 7, 6,
         L"12345" + kAccented, 7},
        {"an accented letter past the limit goes with its accent", L"123456" + kAccented, 8, 6,
         L"123456", 6},
        {"a caret between a letter and its accent takes both", L"123456" + kAccented, 7, 6,
         L"123456", 6},
        // Wine's Uniscribe takes a flag for two characters (its regional indicators) and breaks
        // a family emoji at its joiners, which then go; Windows 10 may keep both whole.
        {"a flag past the limit goes by whole regional indicators", L"12345" + kFlag, 9, 6,
         L"12345" + kFlag.substr(0, 2), 7},
        {"a paste of flags keeps its first whole regional indicators", kFlag + kFlag + kFlag, 12, 2,
         kFlag, 4},
        {"a family emoji broken at its joiners loses them, no half pair left", L"1234" + kFamily,
         14, 6, L"1234" + kFamily.substr(0, 2) + kFamily.substr(3, 2), 8},
        {"invisible characters in the middle go, the caret follows",
         L"12\x200B"
         L"34\x200E"
         L"5",
         7, 6, L"12345", 5},
        {"the caret stays among the characters kept",
         L"1\x2060"
         L"2\xFEFF"
         L"3",
         3, 6, L"123", 2},
        {"bidirectional overrides go",
         L"\x202E"
         L"12\x202C",
         4, 6, L"12", 2},
        {"invisible characters count for nothing against the limit",
         L"123\x200C"
         L"456",
         7, 6, L"123456", 6},
        {"a zero-width joiner inside a character stays", L"12" + kJoinedKa, 5, 6, L"12" + kJoinedKa,
         5},
        {"a zero-width joiner alone goes",
         L"12\x200D"
         L"34",
         5, 6, L"1234", 4},
        {"a zero-width joiner after the last character goes", kFace + L"\x200D", 3, 6, kFace, 2},
    };
    int passed = 0;
    int failed = 0;
    for (const Case& c : cases) {
        // As a field does after every change: first the invisible characters, then the limit.
        korvel::win::EditedText got = korvel::win::VisibleText(c.text, c.caret);
        got = korvel::win::LimitCharacters(std::move(got.text), got.caret, c.limit);
        const bool ok = got.text == c.want && got.caret == c.wantCaret &&
                        korvel::win::CharacterCount(got.text) <= c.limit;
        std::printf("%s %s\n", ok ? "ok  " : "FAIL", c.what);
        if (!ok) {
            std::printf("     got");
            for (const wchar_t unit : got.text) {
                std::printf(" %04X", static_cast<unsigned>(unit));
            }
            std::printf(", caret %u\n", static_cast<unsigned>(got.caret));
        }
        (ok ? passed : failed) += 1;
    }
    // Counting: a pair, an accented letter is one each; a text round trip
    // through UTF-8 keeps it.
    const bool counts = korvel::win::CharacterCount(L"a" + kFace + L"b") == 3 &&
                        korvel::win::CharacterCount(kAccented + L"a" + kAccented) == 3 &&
                        korvel::win::CharacterCount(L"") == 0 &&
                        korvel::win::Widen(korvel::win::Narrow(kFace)) == kFace &&
                        korvel::win::Narrow(L"宋体") == "宋体";
    std::printf("%s counting characters and converting UTF-8\n", counts ? "ok  " : "FAIL");
    (counts ? passed : failed) += 1;
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
