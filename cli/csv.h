// Reading and writing CSV as spreadsheets write it: fields separated by commas, records
// ended by LF, CR LF or a lone CR (the "CSV (Macintosh)" of older spreadsheets), fields that
// hold a comma, a quote or a line break enclosed in double quotes with each quote inside
// doubled.
//
// The reader holds one record at a time, so that a list of any length is read in memory of
// a small constant plus its longest record; it does not know what the fields mean.
#pragma once

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::csv {

// Where and why the input is not well-formed CSV (or could not be read). `line` counts
// line ends from 1, whichever of the three they are; 0 when the fault has no line.
struct Fault {
    std::size_t line = 0;
    std::string message;
};

// Walks the records of a file descriptor, reading it in blocks. Empty lines (nothing
// between two line ends) are not records and are skipped; a line of blanks is a record of
// one field. A byte-order mark at the very start is skipped and remembered.
//
// Each record is checked whole before its fields are handed out: every byte belongs to
// UTF-8, and every quoted field is closed. The fields of a record are then taken one by one
// with NextField; they are views into the reader's buffer, valid until the next NextRecord.
class Reader {
  public:
    explicit Reader(int fd);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Moves to the next record. False at the end of the input or at a fault.
    bool NextRecord();

    // The next field of the current record, its quotes taken off and doubled quotes made
    // single. False after the record's last field, or at a fault.
    bool NextField(std::string_view& content);

    // The current record's bytes, without its line end.
    std::string_view record() const {
        return std::string_view(buffer_ + recordStart_, recordEnd_ - recordStart_);
    }
    // The line on which the current record began.
    std::size_t recordLine() const { return recordLine_; }
    // How the current record was ended: "\n", "\r\n", "\r", or "" at the end of the input.
    std::string_view lineEnd() const { return lineEnd_; }
    // Whether the input began with a UTF-8 byte-order mark.
    bool byteOrderMark() const { return byteOrderMark_; }

    const std::optional<Fault>& fault() const { return fault_; }

  private:
    enum class Scan { FieldStart, Unquoted, Quoted, QuoteInQuoted };

    bool Fail(std::size_t line, std::string message);
    bool Available(std::size_t offset);
    bool Refill();
    bool FindRecordEnd();

    int fd_;
    // The bytes read and not yet handed out: [recordStart_, size_) of buffer_. Grown with
    // realloc, which moves a large block without copying it, so that the longest record
    // costs its own size once (the bounded-memory goal), never twice.
    char* buffer_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
    bool endOfInput_ = false;
    bool started_ = false;
    bool byteOrderMark_ = false;

    std::size_t line_ = 1;  // the line at scan_
    std::size_t scan_ = 0;  // how far the current record has been scanned
    Scan state_ = Scan::FieldStart;
    std::size_t quoteLine_ = 0;  // where the quoted field being scanned opened
    bool afterCr_ = false;       // the byte before scan_ was a CR inside quotes

    std::size_t recordStart_ = 0;
    std::size_t recordEnd_ = 0;  // before its line end
    std::size_t recordLine_ = 0;
    std::string_view lineEnd_;

    std::size_t field_ = 0;  // where the next field of the current record begins
    std::size_t fieldLine_ = 0;
    bool fieldsLeft_ = false;

    std::optional<Fault> fault_;
};

// The byte offset of the first byte that does not belong to well-formed UTF-8 (overlong
// forms, surrogates and code points above U+10FFFF are not), or npos when there is none.
std::size_t FirstInvalidUtf8(std::string_view text);

// Whether a field of this content must be quoted: it holds a comma, a quote, CR or LF.
bool NeedsQuotes(std::string_view content);

// Writes CSV to a file descriptor through a buffer of fixed size: a field longer than the
// buffer goes straight through. After the first failed write, nothing more is written and
// `error()` gives its errno.
class Writer {
  public:
    explicit Writer(int fd);

    // One field with the given content, quoted only when it needs to be.
    void Field(std::string_view content);
    // Bytes as they are: separators, line ends, fields known to need no quotes.
    void Raw(std::string_view bytes) {
        // Inline for the few bytes of a field or separator, a million rows times seven.
        if (bytes.size() <= buffer_.size() - used_) {
            std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
            used_ += bytes.size();
        } else {
            RawBeyondBuffer(bytes);
        }
    }

    // Writes what the buffer holds. False when this or an earlier write failed.
    bool Flush();
    int error() const { return error_; }

  private:
    void RawBeyondBuffer(std::string_view bytes);

    int fd_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    int error_ = 0;
};

// Writes all of `bytes` to `fd`, again after a signal; the errno of a failure, or 0.
int WriteAll(int fd, std::string_view bytes);

}  // namespace korvel::csv
