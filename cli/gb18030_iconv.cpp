#include "cli/gb18030_iconv.h"

#include <iconv.h>

#include <cerrno>

namespace korvel::cli {
namespace {

const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

}  // namespace

IconvGb18030::IconvGb18030() = default;

IconvGb18030::~IconvGb18030() {
    if (opened_ && static_cast<iconv_t>(descriptor_) != kNone) {
        iconv_close(static_cast<iconv_t>(descriptor_));
    }
}

bool IconvGb18030::available() {
    if (!opened_) {
        opened_ = true;
        descriptor_ = iconv_open("UTF-8", "GB18030");
    }
    return static_cast<iconv_t>(descriptor_) != kNone;
}

IconvGb18030::Converted IconvGb18030::Convert(std::string_view bytes, bool last,
                                              std::string& utf8) {
    Converted converted;
    if (!available()) {
        converted.invalid = !bytes.empty();
        return converted;
    }
    // UTF-8 takes at most one and a half times a character's GB18030 bytes (two bytes become
    // at most three, four at most four, one stays one): twice the input always suffices.
    const std::size_t start = utf8.size();
    utf8.resize(start + bytes.size() * 2 + 16);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* out = utf8.data() + start;
    std::size_t outLeft = utf8.size() - start;
    while (inLeft > 0) {
        if (iconv(static_cast<iconv_t>(descriptor_), &in, &inLeft, &out, &outLeft) !=
            static_cast<std::size_t>(-1)) {
            break;
        }
        if (errno == E2BIG) {
            const std::size_t written = static_cast<std::size_t>(out - utf8.data());
            utf8.resize(utf8.size() + inLeft * 2 + 16);
            out = utf8.data() + written;
            outLeft = utf8.size() - written;
            continue;
        }
        converted.invalid = errno == EILSEQ || last;  // EINVAL: a character cut off
        break;
    }
    utf8.resize(static_cast<std::size_t>(out - utf8.data()));
    converted.consumed = bytes.size() - inLeft;
    if (converted.invalid) {
        iconv(static_cast<iconv_t>(descriptor_), nullptr, nullptr, nullptr, nullptr);
    }
    return converted;
}

}  // namespace korvel::cli
