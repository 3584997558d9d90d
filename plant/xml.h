// A small XML reader for the parts of a workbook, fed in pieces as they are inflated: start
// tags with their attributes, end tags and text, names without their namespace prefix,
// character and the five named entities decoded, line ends made LF as XML makes them.
// Comments and processing instructions are passed over; a document type declaration is
// refused (a workbook has none, and its entities could grow without bound).
//
// It holds the text not yet handed out: at most one tag or one text and one piece.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvel::plant::xml {

struct Attribute {
    std::string_view name;  // without its prefix
    std::string value;      // decoded
};

class Handler {
  public:
    virtual ~Handler() = default;
    // A start tag (`empty` when it is also its end, as in <c r="A1"/>). False stops the reading.
    virtual bool Open(std::string_view name, const std::vector<Attribute>& attributes,
                      bool empty) = 0;
    virtual bool Close(std::string_view name) = 0;
    // Text between tags, decoded, whole (never cut between two pieces).
    virtual bool Text(std::string_view text) = 0;
};

class Reader {
  public:
    explicit Reader(Handler& handler) : handler_(handler) {}

    // The next bytes (`last`: the end of the part). False at a fault (why()) or when the
    // handler stopped.
    bool Feed(std::string_view bytes, bool last);
    const std::string& why() const { return why_; }

  private:
    bool Fail(std::string why);
    bool Tag(std::string_view tag);

    Handler& handler_;
    std::string buffer_;
    std::size_t at_ = 0;
    std::string text_;
    std::vector<Attribute> attributes_;
    std::string why_;
    bool stopped_ = false;
};

// Appends `text` with its entity and character references decoded and its line ends made LF;
// false at a reference XML does not have or a control character it does not allow.
bool Decode(std::string_view text, std::string& out);

// The part of a name after its prefix: "r:id" is "id".
constexpr std::string_view Local(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace korvel::plant::xml
