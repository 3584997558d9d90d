/*
 * Gathers CSV output in one 16 KiB block and hands it to the sink only when the next bytes would
 * not fit, so the caller must call Flush at the end to pass on the last partial block. Field and
 * Quoted share NeedsQuotes. Once the sink refuses, failed_ stays set and Flush passes nothing
 * more.
 */
#include "plant/csv_writer.h"

#include <algorithm>
#include <cstring>

namespace korvel::plant {
namespace {

// The sink is called once per this many bytes.
constexpr std::size_t kOutputBlock = std::size_t{16} << 10;

}  // namespace

CsvWriter::CsvWriter(Sink& sink) : sink_(sink), buffer_(new char[kOutputBlock]) {}

void CsvWriter::Raw(std::string_view bytes) {
    if (bytes.size() <= kOutputBlock - used_) {
        std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
        return;
    }
    // A Flush that finds failed_ already set leaves used_ at zero, so later bytes are dropped
    // here.
    if (!Flush()) {
        return;
    }
    // A piece of a whole block or more skips the buffer. With used_ 16380 and 10 bytes, the 16380
    // are flushed and the 10 start a fresh block.
    if (bytes.size() >= kOutputBlock) {
        failed_ = !sink_(bytes);
        return;
    }
    std::memcpy(buffer_.get(), bytes.data(), bytes.size());
    used_ = bytes.size();
}

bool CsvWriter::NeedsQuotes(std::string_view content) const {
    return std::any_of(content.begin(), content.end(), [this](char c) {
        return c == separator_ || c == '"' || c == '\r' || c == '\n';
    });
}

void CsvWriter::Field(std::string_view content) {
    if (!NeedsQuotes(content)) {
        Raw(content);
        return;
    }
    Raw("\"");
    // Each quote is written, then written again, so a"b comes out as "a""b".
    for (std::size_t quote = content.find('"'); quote != std::string_view::npos;
         quote = content.find('"')) {
        Raw(content.substr(0, quote + 1));
        Raw("\"");
        content.remove_prefix(quote + 1);
    }
    Raw(content);
    Raw("\"");
}

std::string CsvWriter::Quoted(std::string_view content) const {
    if (!NeedsQuotes(content)) {
        return std::string(content);
    }
    std::string quoted = "\"";
    for (const char c : content) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

bool CsvWriter::Flush() {
    if (!failed_ && used_ > 0) {
        failed_ = !sink_(std::string_view(buffer_.get(), used_));
    }
    // Reset even after a refusal, so the buffer never overruns.
    used_ = 0;
    return !failed_;
}

}  // namespace korvel::plant
