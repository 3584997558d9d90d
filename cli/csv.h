// Reading and writing CSV as spreadsheets write it: fields separated by commas, records
// ended by LF or CR LF, fields that hold a comma, a quote or a line break enclosed in
// double quotes with each quote inside doubled.
//
// The reader hands out views into the caller's text and never copies a field: the batch
// tool reads a million-row plant list twice (once to check it, once to compute it) and
// must not keep anything per field in between.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::csv {

// One field as it stands in the text. For a quoted field, `raw` is what lies between the
// enclosing quotes, with any inner quote still doubled.
struct Field {
    std::string_view raw;
    bool quoted = false;

    // Whether the field's content differs from `raw` (a quoted field with doubled quotes).
    bool NeedsUnescape() const { return quoted && raw.find('"') != std::string_view::npos; }
};

// The field's content: `raw` with doubled quotes made single.
std::string Content(const Field& field);

// `raw` with each doubled quote made single, into `buffer`; returns a view of it.
std::string_view Unescape(std::string_view raw, std::string& buffer);

// Like Content, into a buffer the caller reuses (no allocation once it is large enough).
// Returns a view of the content: `raw` itself when nothing needs unescaping.
inline std::string_view ContentInto(const Field& field, std::string& buffer) {
    return field.NeedsUnescape() ? Unescape(field.raw, buffer) : field.raw;
}

// Where and why a text is not well-formed CSV. `offset` is the byte offset of the fault in
// the text given to the reader; `line` counts LF from 1.
struct Fault {
    std::size_t offset = 0;
    std::size_t line = 0;
    std::string message;
};

// Walks a text record by record. Empty lines (nothing between two line breaks) are not
// records and are skipped; a line of blanks is a record of one field.
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    // Reads the next record into `fields` (cleared first; its capacity is kept).
    // Returns false at the end of the text or at a fault (then `failed()` is true).
    bool Next(std::vector<Field>& fields);

    // Like Next, but only counts the record's fields, so that checking a record of any
    // width needs no memory.
    bool Skip(std::size_t& fieldCount);

    // The line on which the last record returned by Next began.
    std::size_t recordLine() const { return recordLine_; }
    // The byte offset at which the last record returned by Next began.
    std::size_t recordOffset() const { return recordOffset_; }
    // Whether the last record returned by Next was ended by CR LF.
    bool endedWithCrLf() const { return endedWithCrLf_; }
    // Whether the last record returned by Next holds no quote and no CR but the one before
    // its final LF: then its bytes, line ending aside, are its fields written back as CSV.
    bool plain() const { return plain_; }

    bool failed() const { return failed_; }
    const Fault& fault() const { return fault_; }

  private:
    template <class OnField>
    bool Scan(OnField&& onField);
    template <class OnField>
    void SplitAtCommas(std::size_t begin, std::size_t end, OnField& onField);
    bool Fail(std::size_t offset, std::size_t line, std::string message);

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    std::size_t recordLine_ = 0;
    std::size_t recordOffset_ = 0;
    bool endedWithCrLf_ = false;
    bool plain_ = false;
    bool failed_ = false;
    Fault fault_;
};

// The byte offset of the first byte that does not belong to well-formed UTF-8 (overlong
// forms, surrogates and code points above U+10FFFF are not), or npos when there is none.
std::size_t FirstInvalidUtf8(std::string_view text);

// Whether a field of this content must be quoted: it holds a comma, a quote, CR or LF.
bool NeedsQuotes(std::string_view content);

// Appends one field with the given content, quoted only when it needs to be.
void AppendField(std::string& out, std::string_view content);

// The whole text as records of field contents (for tests and the fuzz harness; the batch
// tool itself never builds this). Fails with the first fault.
struct Table {
    std::vector<std::vector<std::string>> records;
    bool ok = true;
    Fault fault;
};
Table ReadAll(std::string_view text);

// Writes records with LF or CR LF after each, every field quoted only when it needs to be.
std::string WriteAll(const std::vector<std::vector<std::string>>& records, bool crlf);

}  // namespace korvel::csv
