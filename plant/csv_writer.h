// The output of a plant list as CSV: fields quoted only where they must be (they hold the
// separator, a quote or a line break), buffered and handed to the front end's sink in blocks;
// after the sink's first refusal nothing more is written.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "plant/plant_list.h"

namespace korvel::plant {

class CsvWriter {
  public:
    // The buffer is not filled first: only the bytes written are touched.
    explicit CsvWriter(Sink& sink);

    void SetSeparator(char separator) { separator_ = separator; }
    char separator() const { return separator_; }

    // Bytes as they are.
    void Raw(std::string_view bytes);
    void Separator() { Raw(std::string_view(&separator_, 1)); }

    // Whether a field of this content must be quoted: it holds the separator, a quote, CR or
    // LF.
    bool NeedsQuotes(std::string_view content) const;
    // One field, quoted only when it needs to be.
    void Field(std::string_view content);
    // The same field as a text, to be written later.
    std::string Quoted(std::string_view content) const;

    // Hands what is buffered to the sink; false once the sink has refused bytes.
    bool Flush();
    bool failed() const { return failed_; }

  private:
    Sink& sink_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    bool failed_ = false;
    char separator_ = ',';
};

}  // namespace korvel::plant
