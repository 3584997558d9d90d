// The list's bytes to the UTF-8 text that the records are read from: the encoding told from
// the byte-order mark or the first 64 KiB, then every block decoded in turn, a character cut
// off at a block's end carried to the next. A decoding fault says its line and its byte in
// the line, counted in the list's own bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "plant/plant_list.h"
#include "plant/records.h"

namespace korvel::plant {

class Decoder {
  public:
    explicit Decoder(Records& records);

    // The next bytes of the list (`last`: the end has come), their text appended to the
    // records. False at a fault (fault()) or when the records refuse the text.
    bool Feed(std::string_view bytes, bool last);

    // Whether the encoding has been told, and which.
    bool decided() const { return decided_; }
    Encoding encoding() const { return encoding_; }
    const std::optional<Report>& fault() const { return fault_; }
    // Why the list is read as GB18030 (the first byte that is not UTF-8); none for others.
    const std::optional<Report>& choice() const { return choice_; }

  private:
    bool Stop(std::size_t line, std::string message);
    void Decide();
    bool Decode(std::string_view bytes, bool last);
    bool DecodeUtf16(std::string_view bytes, bool last);
    bool DecodeGb18030(std::string_view bytes, bool last);
    bool TakeText(std::string_view text);
    void NoteRawPosition(std::string_view consumed);
    bool DecodeFault(std::string_view what, std::string_view consumedBefore, unsigned char byte);

    Records& records_;
    Encoding encoding_ = Encoding::Utf8;
    std::optional<Report> fault_;
    std::optional<Report> choice_;

    std::string lookahead_;
    bool decided_ = false;
    std::string carry_;    // raw bytes of a character cut off at the end of a block
    std::string decoded_;  // UTF-8 of the last block, for the records
    bool firstText_ = true;
    // Where the raw input stands, for the place of a decoding fault: lines, and bytes since
    // the last line end.
    std::size_t rawLine_ = 1;
    std::size_t rawLineBytes_ = 0;
    bool rawAfterCr_ = false;
};

// "0x9F": a byte as a fault shows it.
std::string Hex(unsigned char byte);

}  // namespace korvel::plant
