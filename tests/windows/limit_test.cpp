// The text boxes' limit in whole characters (win/text.h), case by case: what is typed or
// pasted past the limit is taken off before the caret, a surrogate pair stays whole.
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
    };
    int passed = 0;
    int failed = 0;
    for (const Case& c : cases) {
        const korvel::win::LimitedText got = korvel::win::LimitCharacters(c.text, c.caret, c.limit);
        const bool ok = got.text == c.want && got.caret == c.wantCaret &&
                        korvel::win::CharacterCount(got.text) <= c.limit;
        std::printf("%s %s\n", ok ? "ok  " : "FAIL", c.what);
        (ok ? passed : failed) += 1;
    }
    // Counting: a pair is one, text round trip through UTF-8 keeps it.
    const bool counts = korvel::win::CharacterCount(L"a" + kFace + L"b") == 3 &&
                        korvel::win::Widen(korvel::win::Narrow(kFace)) == kFace &&
                        korvel::win::Narrow(L"宋体") == "宋体";
    std::printf("%s counting characters and converting UTF-8\n", counts ? "ok  " : "FAIL");
    (counts ? passed : failed) += 1;
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
