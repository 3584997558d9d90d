/*
 * Reads the directory of a zip archive and writes an archive as a stream. Reading goes in order:
 * FindDirectory finds the end record in the file's tail, ReadDirectory parses the directory it
 * points at into entries, and DataOffset turns an entry's local header into where its data starts,
 * each checking that what it finds lies inside the file. Writer takes Begin, Write calls and End
 * for each entry, then Finish once; it buffers output, passes it to the sink in 64 KiB pieces and
 * counts every byte so that headers and the directory can record offsets.
 */
#include "plant/zip.h"

#include <array>
#include <utility>

namespace korvel::plant::zip {
namespace {

// Eight tables, so that the checksum takes eight bytes a step (slicing by eight): a sheet of a
// million rows is some hundreds of megabytes of XML.
constexpr std::array<std::array<std::uint32_t, 256>, 8> MakeCrcTables() {
    // Table 0 holds the checksum step of each single byte; table t holds that of a byte followed
    // by t zero bytes, built by passing table t-1's value through one more zero byte.
    std::array<std::array<std::uint32_t, 256>, 8> tables{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
        }
        tables[0][i] = c;
    }
    for (std::size_t t = 1; t < 8; ++t) {
        for (std::size_t i = 0; i < 256; ++i) {
            const std::uint32_t previous = tables[t - 1][i];
            tables[t][i] = (previous >> 8) ^ tables[0][previous & 0xFFU];
        }
    }
    return tables;
}
constexpr std::array<std::array<std::uint32_t, 256>, 8> kCrcTables = MakeCrcTables();
static_assert(kCrcTables[0][1] == 0x77073096U, "the zip polynomial, reflected");

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndLocator = 0x07064b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kDescriptorSignature = 0x08074b50;
// Fixed sizes of the end record and of a directory entry before its name, extra field and comment.
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kCentralSize = 46;
// A stored deflate block holds at most 65535 bytes, the most its 16-bit length field can give.
constexpr std::size_t kStoredBlock = 0xFFFF;
constexpr std::size_t kFlushSize = std::size_t{64} << 10;
// 1980-01-01 00:00, the earliest date a zip holds: the same bytes whenever they are written.
constexpr std::uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;

// Little-endian read of `size` bytes at `at`; it checks no bounds, so each caller first makes sure
// the bytes are there.
std::uint32_t Get(std::string_view bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

// `size` bytes of `value`, least significant first; bytes beyond its eight are zeros.
void Put(std::string& out, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) {
        out += static_cast<char>(i < 8 ? (value >> (8 * i)) & 0xFFU : 0U);
    }
}

}  // namespace

std::uint32_t Crc32(std::uint32_t crc, std::string_view bytes) {
    // Inverting on the way in and out lets calls chain: Crc32(Crc32(0, a), b) equals Crc32(0, a
    // followed by b), starting from 0.
    crc = ~crc;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t size = bytes.size();
    const auto& t = kCrcTables;
    for (; size >= 8; size -= 8, p += 8) {
        // The checksum folds into the first four bytes; each byte is then looked up in the table
        // for the number of bytes after it in this step, p[0] in t[7] down to p[7] in t[0].
        const std::uint32_t low =
            crc ^ (static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                   static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
        crc = t[7][low & 0xFFU] ^ t[6][(low >> 8) & 0xFFU] ^ t[5][(low >> 16) & 0xFFU] ^
              t[4][low >> 24] ^ t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    // The last zero to seven bytes go one at a time through table 0.
    for (; size > 0; --size, ++p) {
        crc = t[0][(crc ^ *p) & 0xFFU] ^ (crc >> 8);
    }
    return ~crc;
}

std::optional<DirectoryPlace> FindDirectory(std::string_view tail, std::uint64_t fileSize,
                                            std::string& why) {
    if (tail.size() < kEndSize) {
        why = "the file is too short for a zip archive";
        return std::nullopt;
    }
    // The last end record whose comment reaches exactly to the end of the file.
    for (std::size_t at = tail.size() - kEndSize + 1; at-- > 0;) {
        if (Get(tail, at, 4) != kEndSignature ||
            at + kEndSize + Get(tail, at + 20, 2) != tail.size()) {
            continue;
        }
        // The zip64 locator is 20 bytes long and sits just before the end record.
        if (at >= 20 && Get(tail, at - 20, 4) == kZip64EndLocator) {
            why = "a zip archive with 64-bit sizes, which Korvel does not read";
            return std::nullopt;
        }
        // Fields of the end record: total entries at 10, directory size at 12, directory offset at
        // 16.
        DirectoryPlace place{Get(tail, at + 16, 4), Get(tail, at + 12, 4), Get(tail, at + 10, 2)};
        // The end record's place in the whole file: a 200-byte tail of a 1000-byte file with the
        // record at 178 puts it at 978, and the directory must end by then.
        const std::uint64_t end = fileSize - tail.size() + at;
        // Disk numbers at 4 and 6 and this disk's entry count at 8 must show a single-file
        // archive.
        if (Get(tail, at + 4, 2) != 0 || Get(tail, at + 6, 2) != 0 ||
            Get(tail, at + 8, 2) != place.entries) {
            why = "a zip archive split over several files";
            return std::nullopt;
        }
        // The second test subtracts rather than adds, so a large offset plus size cannot overflow.
        if (place.offset > end || place.size > end - place.offset) {
            why = "the zip directory lies outside the file (the file is cut short?)";
            return std::nullopt;
        }
        return place;
    }
    why = "no zip directory at the end of the file (the file is cut short or damaged)";
    return std::nullopt;
}

bool ReadDirectory(std::string_view bytes, const DirectoryPlace& place, std::uint64_t fileSize,
                   std::vector<Entry>& entries, std::string& why) {
    entries.clear();
    // `bytes` must be exactly the directory FindDirectory described.
    if (bytes.size() != place.size) {
        why = "the zip directory is cut short";
        return false;
    }
    std::size_t at = 0;
    for (std::uint64_t i = 0; i < place.entries; ++i) {
        // Each entry's bounds are checked before it is read and `at` never passes bytes.size(), so
        // the subtraction cannot wrap.
        if (bytes.size() - at < kCentralSize || Get(bytes, at, 4) != kCentralSignature) {
            why = "the zip directory is damaged";
            return false;
        }
        const std::size_t nameSize = Get(bytes, at + 28, 2);
        const std::size_t extraSize = Get(bytes, at + 30, 2);
        const std::size_t commentSize = Get(bytes, at + 32, 2);
        if (bytes.size() - at - kCentralSize < nameSize + extraSize + commentSize) {
            why = "the zip directory is damaged";
            return false;
        }
        Entry entry;
        // Offsets in a directory entry: flags 8, method 10, crc 16, compressed size 20, size 24,
        // local header offset 42, name from 46.
        entry.flags = static_cast<std::uint16_t>(Get(bytes, at + 8, 2));
        entry.method = static_cast<std::uint16_t>(Get(bytes, at + 10, 2));
        entry.crc = Get(bytes, at + 16, 4);
        entry.compressedSize = Get(bytes, at + 20, 4);
        entry.size = Get(bytes, at + 24, 4);
        entry.headerOffset = Get(bytes, at + 42, 4);
        entry.name = bytes.substr(at + kCentralSize, nameSize);
        // All ones in a 32-bit field means the real value is kept in a zip64 extra field.
        if (entry.compressedSize == 0xFFFFFFFFU || entry.size == 0xFFFFFFFFU ||
            entry.headerOffset == 0xFFFFFFFFU) {
            why = "a zip archive with 64-bit sizes, which Korvel does not read";
            return false;
        }
        // A first bound only: the data starts after the local header, which DataOffset checks with
        // its real length.
        if (entry.headerOffset >= fileSize ||
            entry.compressedSize > fileSize - entry.headerOffset) {
            why = "an entry of the zip directory lies outside the file (" + entry.name + ")";
            return false;
        }
        entries.push_back(std::move(entry));
        at += kCentralSize + nameSize + extraSize + commentSize;
    }
    return true;
}

std::optional<std::uint64_t> DataOffset(std::string_view localHeader, const Entry& entry,
                                        std::uint64_t fileSize, std::string& why) {
    if (localHeader.size() < kLocalHeaderSize || Get(localHeader, 0, 4) != kLocalSignature) {
        why = "the zip entry " + entry.name + " has no header where the directory places it";
        return std::nullopt;
    }
    // Bytes 26 and 28 of the local header give its own name and extra lengths, which need not
    // match the directory's, so the data's start is taken from them.
    const std::uint64_t data =
        entry.headerOffset + kLocalHeaderSize + Get(localHeader, 26, 2) + Get(localHeader, 28, 2);
    if (data > fileSize || entry.compressedSize > fileSize - data) {
        why = "the zip entry " + entry.name + " runs past the end of the file";
        return std::nullopt;
    }
    return data;
}

Writer::Writer(Sink sink, Compressor* compressor)
    : sink_(std::move(sink)), compressor_(compressor) {}

// offset_ counts every byte given, flushed or not, so it is the archive position of the next byte;
// once the sink refuses, nothing more is passed to it.
void Writer::Emit(std::string_view bytes) {
    offset_ += bytes.size();
    out_ += bytes;
    if (out_.size() >= kFlushSize && !failed_) {
        failed_ = !sink_(out_);
        out_.clear();
    }
}

void Writer::Begin(std::string_view name) {
    Entry entry;
    entry.name = name;
    // The offset is taken before the header is emitted: that is where the directory will point.
    entry.headerOffset = offset_;
    entry.method = kDeflated;
    entry.flags = (1U << 3) | (1U << 11);  // sizes after the data; a UTF-8 name
    std::string header;
    Put(header, kLocalSignature, 4);
    // Version needed 20, then flags, method, a zero time and the fixed date.
    Put(header, 20, 2);
    Put(header, entry.flags, 2);
    Put(header, entry.method, 2);
    Put(header, 0, 2);
    Put(header, kDosDate, 2);
    Put(header, 0, 12);  // crc and sizes: in the descriptor
    Put(header, name.size(), 2);
    Put(header, 0, 2);
    header += name;
    entries_.push_back(std::move(entry));
    Emit(header);
    // Each entry gets a fresh deflate stream; without a compressor, stored_ holds the bytes not
    // yet in a stored block.
    if (compressor_ != nullptr) {
        compressor_->Reset();
    }
    stored_.clear();
}

void Writer::EmitCompressed(std::string_view bytes, bool finish) {
    Entry& entry = entries_.back();
    // A compressor failure only sets failed_; whatever it returned is still counted and emitted.
    if (compressor_ != nullptr) {
        std::string compressed;
        if (!compressor_->Compress(bytes, finish, compressed)) {
            failed_ = true;
        }
        entry.compressedSize += compressed.size();
        Emit(compressed);
        return;
    }
    // Stored blocks: a byte for the block's kind (the last one 1), its length and the length's
    // complement, then the bytes as they are.
    stored_ += bytes;
    // Full blocks go out as they fill and the rest waits unless `finish`. Example: 70000 bytes
    // then finish give a 65535-byte block and a last one of 4465; with nothing left at finish, an
    // empty last block still ends the stream.
    while (stored_.size() >= kStoredBlock || finish) {
        const std::size_t size = std::min(stored_.size(), kStoredBlock);
        const bool last = finish && size == stored_.size();
        std::string block;
        // Each block starts on a byte boundary, as the one before ended on one, so the last-block
        // bit and the stored type 0 fill one byte with zero padding.
        block += static_cast<char>(last ? 1 : 0);
        Put(block, size, 2);
        // The complement's low 16 bits: for 4465 bytes the fields are 4465 and 61070.
        Put(block, ~size & 0xFFFFU, 2);
        block.append(stored_, 0, size);
        stored_.erase(0, size);
        entry.compressedSize += block.size();
        Emit(block);
        if (last) {
            break;
        }
    }
}

// Must follow Begin, as it works on the last entry; crc and size cover the bytes before
// compression.
void Writer::Write(std::string_view bytes) {
    Entry& entry = entries_.back();
    entry.crc = Crc32(entry.crc, bytes);
    entry.size += bytes.size();
    EmitCompressed(bytes, false);
}

void Writer::End() {
    // An empty call with `finish` flushes the compressor or the last stored block.
    EmitCompressed({}, true);
    const Entry& entry = entries_.back();
    // Sticky: a size or offset past 32 bits cannot be recorded, as Put keeps only the low four
    // bytes; the archive is still written but Finish returns false.
    tooLarge_ = tooLarge_ || entry.size > 0xFFFFFFFFU || entry.compressedSize > 0xFFFFFFFFU ||
                offset_ > 0xFFFFFFFFU;
    // Flag bit 3 in the local header promised these values after the data.
    std::string descriptor;
    Put(descriptor, kDescriptorSignature, 4);
    Put(descriptor, entry.crc, 4);
    Put(descriptor, entry.compressedSize, 4);
    Put(descriptor, entry.size, 4);
    Emit(descriptor);
}

bool Writer::Finish() {
    // The directory starts where the last entry ended; its size is the offset difference once it
    // is emitted.
    const std::uint64_t start = offset_;
    for (const Entry& entry : entries_) {
        std::string header;
        Put(header, kCentralSignature, 4);
        Put(header, 20, 2);  // made by: MS-DOS, zip 2.0
        Put(header, 20, 2);
        Put(header, entry.flags, 2);
        Put(header, entry.method, 2);
        Put(header, 0, 2);
        Put(header, kDosDate, 2);
        Put(header, entry.crc, 4);
        Put(header, entry.compressedSize, 4);
        Put(header, entry.size, 4);
        Put(header, entry.name.size(), 2);
        Put(header, 0, 12);  // extra, comment, disk, attributes
        Put(header, entry.headerOffset, 4);
        header += entry.name;
        Emit(header);
    }
    std::string end;
    Put(end, kEndSignature, 4);
    // Zero for this disk and for the disk holding the directory, then the entry count twice: on
    // this disk and in all.
    Put(end, 0, 4);
    Put(end, entries_.size(), 2);
    Put(end, entries_.size(), 2);
    Put(end, offset_ - start, 4);
    Put(end, start, 4);
    Put(end, 0, 2);
    Emit(end);
    // More than 65535 entries cannot be counted in the 2-byte fields above.
    tooLarge_ = tooLarge_ || offset_ > 0xFFFFFFFFU || entries_.size() > 0xFFFF;
    // Emit passes bytes on only at 64 KiB, so the archive's tail goes to the sink here.
    if (!failed_ && !out_.empty()) {
        failed_ = !sink_(out_);
        out_.clear();
    }
    // False both when the sink refused and when a limit was passed.
    return !failed_ && !tooLarge_;
}

}  // namespace korvel::plant::zip
