/*
 * Turns XML arriving in pieces into handler calls: Feed appends each piece to a buffer, hands out
 * every whole text run and tag it finds, and keeps the unfinished rest for the next piece. Tag
 * splits a start or end tag into its local name and decoded attributes, and Decode undoes
 * references and line ends in both text and attribute values. A fault goes through Fail, which
 * records why(); Fail and a handler's refusal both make every later Feed return false at once.
 */
#include "plant/xml.h"

#include <charconv>
#include <cstdint>

#include "plant/utf8.h"

namespace korvel::plant::xml {
namespace {

// The four whitespace characters XML allows between a tag's parts; no other byte counts as space
// here.
constexpr bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

// Appends rather than replaces, so a caller reusing `out` clears it first. Example: "a&#x41;\r\nb"
// gives "aA\nb": the reference becomes 'A' and CR LF one LF.
bool Decode(std::string_view text, std::string& out) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A lone CR and a CR LF pair each become one LF; Feed passes only whole texts, so a pair
        // is never split across two calls.
        if (c == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') {
            return false;  // a control character, which XML does not hold
        }
        if (c != '&') {
            out += c;
            continue;
        }
        // The reference runs to the next ';'; a '&' with none after it in this text is refused,
        // not copied.
        const std::size_t end = text.find(';', i);
        if (end == std::string_view::npos) {
            return false;
        }
        const std::string_view name = text.substr(i + 1, end - i - 1);
        i = end;
        if (name == "lt") {
            out += '<';
        } else if (name == "gt") {
            out += '>';
        } else if (name == "amp") {
            out += '&';
        } else if (name == "quot") {
            out += '"';
        } else if (name == "apos") {
            out += '\'';
        } else if (name.size() >= 2 && name[0] == '#') {
            // Only a lowercase 'x' marks a hexadecimal reference, so "&#X41;" reads "X41" as
            // decimal digits and fails.
            const bool hex = name[1] == 'x';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            std::uint32_t code = 0;
            const auto [ptr, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            // Refused: digits that are missing, not the whole name, too large for 32 bits, zero,
            // past the last code point or a UTF-16 surrogate.
            if (error != std::errc{} || ptr != digits.data() + digits.size() || digits.empty() ||
                code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
                return false;
            }
            AppendUtf8(out, code);
        } else {
            return false;
        }
    }
    return true;
}

// Records the reason and stops the reader for good; returns false so a caller can write `return
// Fail(...)`.
bool Reader::Fail(std::string why) {
    why_ = std::move(why);
    stopped_ = true;
    return false;
}

bool Reader::Feed(std::string_view bytes, bool last) {
    // Sticky: after a fault or a handler's refusal every later piece is ignored.
    if (stopped_) {
        return false;
    }
    // Drops the consumed prefix only once it is at least half the buffer, so bytes are not moved
    // on every piece.
    if (at_ > 0 && at_ >= buffer_.size() / 2) {
        buffer_.erase(0, at_);
        at_ = 0;
    }
    buffer_ += bytes;
    const std::string_view all(buffer_);
    while (at_ < all.size()) {
        if (all[at_] != '<') {
            const std::size_t open = all.find('<', at_);
            // A text with no '<' after it yet may go on in the next piece; it waits so the handler
            // gets it whole and no CR LF or reference is cut.
            if (open == std::string_view::npos && !last) {
                break;
            }
            const std::size_t end = open == std::string_view::npos ? all.size() : open;
            text_.clear();
            if (!Decode(all.substr(at_, end - at_), text_)) {
                return Fail("a character or a reference that XML does not allow");
            }
            at_ = end;
            // A handler's refusal stops the reader without calling Fail, so why() stays empty and
            // a caller can tell it from a fault.
            if (!handler_.Text(text_)) {
                stopped_ = true;
                return false;
            }
            continue;
        }
        const std::string_view rest = all.substr(at_);
        std::string_view closing = ">";
        if (rest.starts_with("<?")) {
            closing = "?>";
        } else if (rest.starts_with("<!--")) {
            closing = "-->";
        } else if (rest.starts_with("<![CDATA[")) {
            closing = "]]>";
        } else if (rest.starts_with("<!")) {
            // "<![CDATA[" is nine bytes, so a shorter "<!" may still become a CDATA section or
            // "<!--" once more bytes come; at the end of the part it is refused.
            if (rest.size() < 9 && !last) {
                break;  // perhaps a CDATA section not yet whole
            }
            return Fail("a document type declaration, which a workbook has none of");
        }
        std::size_t end = std::string_view::npos;
        if (closing == ">") {
            // A '>' inside a quoted attribute value does not end the tag.
            char quote = 0;
            for (std::size_t i = 1; i < rest.size(); ++i) {
                if (quote != 0) {
                    quote = rest[i] == quote ? 0 : quote;
                } else if (rest[i] == '"' || rest[i] == '\'') {
                    quote = rest[i];
                } else if (rest[i] == '>') {
                    end = i;
                    break;
                }
            }
        } else {
            end = rest.find(closing, 2);
        }
        if (end == std::string_view::npos) {
            // An unfinished tag waits for the next piece and is scanned again from its '<'; only
            // at the part's end is it a fault.
            if (last) {
                return Fail("the part ends inside a tag");
            }
            break;
        }
        const std::string_view tag = rest.substr(0, end + closing.size());
        // Comments and processing instructions are consumed here and produce no handler call.
        at_ += tag.size();
        if (closing == "]]>") {
            // The 9 bytes of "<![CDATA[" and the 3 of "]]>" are cut off; the content goes out
            // undecoded as its own Text call, apart from any text next to it.
            if (!handler_.Text(tag.substr(9, tag.size() - 12))) {
                stopped_ = true;
                return false;
            }
        } else if (closing == ">" && !Tag(tag)) {
            return false;
        }
    }
    return true;
}

// One start or end tag, "<" and ">" included.
bool Reader::Tag(std::string_view tag) {
    // The names handed to the handler point into buffer_, so a handler must copy what it keeps
    // beyond its call.
    std::string_view inside = tag.substr(1, tag.size() - 2);
    if (inside.starts_with('/')) {
        inside.remove_prefix(1);
        while (!inside.empty() && IsSpace(inside.back())) {
            inside.remove_suffix(1);
        }
        // The end tag's name is not matched against its start tag here; the handler gets it as
        // written, prefix removed.
        if (!handler_.Close(Local(inside))) {
            stopped_ = true;
            return false;
        }
        return true;
    }
    // A trailing '/' makes the tag self-closing: the handler gets Open with `empty` set and,
    // unless Open refused, a Close of the same name.
    const bool empty = inside.ends_with('/');
    if (empty) {
        inside.remove_suffix(1);
    }
    std::size_t i = 0;
    // The name runs to the first whitespace, so "<c r="A1">" names "c"; a tag starting with a
    // space has an empty name and fails.
    while (i < inside.size() && !IsSpace(inside[i])) {
        ++i;
    }
    const std::string_view name = inside.substr(0, i);
    if (name.empty()) {
        return Fail("a tag without a name");
    }
    // Reused for each tag; its contents hold only during this tag's Open call.
    attributes_.clear();
    for (;;) {
        while (i < inside.size() && IsSpace(inside[i])) {
            ++i;
        }
        if (i == inside.size()) {
            break;
        }
        // Example: in `r = "A1"` the name is "r" once the space before '=' is trimmed, and the
        // value starts at the quote after the spaces that follow.
        const std::size_t equals = inside.find('=', i);
        if (equals == std::string_view::npos) {
            return Fail("an attribute without a value");
        }
        std::string_view attribute = inside.substr(i, equals - i);
        while (!attribute.empty() && IsSpace(attribute.back())) {
            attribute.remove_suffix(1);
        }
        i = equals + 1;
        while (i < inside.size() && IsSpace(inside[i])) {
            ++i;
        }
        if (i == inside.size() || (inside[i] != '"' && inside[i] != '\'')) {
            return Fail("an attribute value without quotes");
        }
        // The value ends at the next quote of the same kind, so "it's" may sit in double quotes;
        // Feed's scan already kept a '>' inside it from ending the tag.
        const std::size_t close = inside.find(inside[i], i + 1);
        if (close == std::string_view::npos) {
            return Fail("an attribute value never closed");
        }
        Attribute decoded{Local(attribute), {}};
        if (!Decode(inside.substr(i + 1, close - i - 1), decoded.value)) {
            return Fail("a character or a reference that XML does not allow");
        }
        attributes_.push_back(std::move(decoded));
        i = close + 1;
    }
    if (!handler_.Open(Local(name), attributes_, empty) ||
        (empty && !handler_.Close(Local(name)))) {
        stopped_ = true;
        return false;
    }
    return true;
}

}  // namespace korvel::plant::xml
