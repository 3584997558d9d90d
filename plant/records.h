// The records of a CSV text handed in piece by piece: fields separated by commas or tabs,
// records ended by LF, CR LF or a lone CR, fields that hold the separator, a quote or a line
// break enclosed in double quotes with each quote inside doubled. Empty lines (nothing
// between two line ends) are no records; a line of blanks is a record of one field.
//
// It holds the text not yet handed out: at most the current record and one piece, so that a
// list of any length is read in a small constant plus its longest record.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plant/plant_list.h"

namespace korvel::plant {

class Records {
  public:
    Records() = default;
    ~Records();
    Records(const Records&) = delete;
    Records& operator=(const Records&) = delete;

    void SetSeparator(char separator);
    // Whether each record is checked to be UTF-8 (text that was not decoded on its way in).
    // `markBytes` bytes stood before the first line's text in the file (its byte-order mark).
    void CheckUtf8(bool check, std::size_t markBytes);

    // More text. False when it does not fit in memory (fault() says so).
    bool Append(std::string_view text);
    // No more text will come.
    void End() { ended_ = true; }

    // Moves to the next whole record. False when the text so far holds none (more is
    // needed, or the end has come: see ended()), or at a fault.
    bool Next();
    // The next field of the current record, quotes taken off and doubled quotes made single.
    // False after the record's last field, or at a fault.
    bool NextField(std::string_view& content);

    // The first line of the text without its line end, once it is whole or 1 MiB long (the
    // separator is told from it); none before.
    std::optional<std::string_view> FirstLine() const;
    // The first `most` lines of the text that are not empty, without their line ends, as far
    // as they are whole (the last one also when the text has ended or it is 1 MiB long);
    // `complete` when no more will come: `most` lines are there, or the text has ended.
    std::vector<std::string_view> FirstLines(std::size_t most, bool& complete) const;

    std::string_view record() const { return {buffer_ + recordStart_, recordEnd_ - recordStart_}; }
    std::size_t recordLine() const { return recordLine_; }
    std::string_view lineEnd() const { return lineEnd_; }
    bool ended() const { return ended_; }
    // The line at which the text so far ends.
    std::size_t line() const { return line_; }
    const std::optional<Report>& fault() const { return fault_; }

  private:
    enum class Scan { FieldStart, Unquoted, Quoted, QuoteInQuoted };

    bool Fail(std::size_t line, std::string message);
    bool FindRecordEnd();

    char separator_ = ',';
    std::array<bool, 256> stops_{};
    bool checkUtf8_ = false;
    std::size_t markBytes_ = 0;

    // The text not yet handed out: [recordStart_, size_) of buffer_.
    char* buffer_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
    bool ended_ = false;

    std::size_t line_ = 1;  // the line at scan_
    std::size_t scan_ = 0;  // how far the text after recordStart_ has been scanned
    bool inRecord_ = false;
    Scan state_ = Scan::FieldStart;
    std::size_t quoteLine_ = 0;
    bool afterCr_ = false;

    std::size_t recordStart_ = 0;
    std::size_t recordEnd_ = 0;
    std::size_t recordLine_ = 0;
    std::size_t consumed_ = 0;  // where the text after the current record begins
    std::string_view lineEnd_;

    std::size_t field_ = 0;
    std::size_t fieldLine_ = 0;
    bool fieldsLeft_ = false;

    std::optional<Report> fault_;
};

// The byte offset of the first byte that does not belong to well-formed UTF-8 (overlong
// forms, surrogates and code points above U+10FFFF are not), or npos when there is none.
std::size_t FirstInvalidUtf8(std::string_view text);

// The length of the well-formed UTF-8 character at the start of `text`, or 0 when its bytes
// begin none; then `cutOff` says whether they begin one that the end of `text` cuts short.
std::size_t Utf8CharacterLength(std::string_view text, bool& cutOff);

// Line ends in a text: LF, CR LF and a lone CR count one each.
std::size_t CountLineEnds(std::string_view text);

}  // namespace korvel::plant
