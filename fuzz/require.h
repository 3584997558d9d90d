// What both fuzz harnesses do when a property fails: say which, and abort, so that
// libFuzzer keeps the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace korvel::fuzz {

[[noreturn]] inline void Fail(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "fuzz: %s%s%.*s\n", what, detail.empty() ? "" : ": ",
                 static_cast<int>(detail.size()), detail.data());
    std::abort();
}

inline void Require(bool condition, const char* what, std::string_view detail = {}) {
    if (!condition) {
        Fail(what, detail);
    }
}

}  // namespace korvel::fuzz
