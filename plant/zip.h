// The zip container of a workbook, read and written with no file and no compressor of its
// own: the front end reads the bytes the reader asks for and inflates an entry's data with
// the platform's inflater (zlib in korvel-calc, the browser's DecompressionStream in the
// page); the writer deflates through the front end's compressor, or, when it has none, in
// stored deflate blocks that every inflater reads.
//
// Read: the end-of-directory record, the central directory, a local header. Written: entries
// with data descriptors (the sizes follow the data, so a sheet streams out), UTF-8 names, one
// fixed date, so that the same cells make the same bytes on every system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plant/plant_list.h"

namespace korvel::plant::zip {

// CRC-32 as zip keeps it, continued from `crc` (0 to start).
std::uint32_t Crc32(std::uint32_t crc, std::string_view bytes);

// A raw deflate stream to bytes, from the platform. `out` takes the inflated bytes in pieces
// (false from it stops the inflation); `done` is set once the stream's last block has ended.
// False with `why` when the data is no deflate stream.
class Inflater {
  public:
    virtual ~Inflater() = default;
    virtual void Reset() = 0;
    virtual bool Inflate(std::string_view in, const std::function<bool(std::string_view)>& out,
                         bool& done, std::string& why) = 0;
};

// Bytes to a raw deflate stream, from the platform. `finish` ends the stream.
class Compressor {
  public:
    virtual ~Compressor() = default;
    virtual void Reset() = 0;
    virtual bool Compress(std::string_view in, bool finish, std::string& out) = 0;
};

inline constexpr std::uint16_t kStored = 0;
inline constexpr std::uint16_t kDeflated = 8;

struct Entry {
    std::string name;
    std::uint64_t headerOffset = 0;  // of its local header
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    std::uint16_t method = 0;
    std::uint16_t flags = 0;
    bool encrypted() const { return (flags & 1U) != 0; }
};

// How many of the file's last bytes hold the end-of-directory record whatever its comment.
inline constexpr std::size_t kTailSize = 22 + 0xFFFF;
// A local header's fixed part.
inline constexpr std::size_t kLocalHeaderSize = 30;

struct DirectoryPlace {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t entries = 0;
};

// The central directory's place, from the file's last min(size, kTailSize) bytes; none with
// `why` when the tail holds no end record.
std::optional<DirectoryPlace> FindDirectory(std::string_view tail, std::uint64_t fileSize,
                                            std::string& why);
// The entries of the central directory's bytes; false with `why` when they are damaged.
bool ReadDirectory(std::string_view bytes, const DirectoryPlace& place, std::uint64_t fileSize,
                   std::vector<Entry>& entries, std::string& why);
// Where an entry's data begins, from its local header's fixed part.
std::optional<std::uint64_t> DataOffset(std::string_view localHeader, const Entry& entry,
                                        std::uint64_t fileSize, std::string& why);

// A zip archive to a sink, one entry after another.
class Writer {
  public:
    // `compressor` may be null: the entries are then deflate streams of stored blocks.
    Writer(Sink sink, Compressor* compressor);

    void Begin(std::string_view name);
    void Write(std::string_view bytes);
    void End();
    // The central directory and its end record; false when the sink refused bytes or an entry
    // outgrew what a zip without its 64-bit extension holds (4 GiB).
    bool Finish();

    bool failed() const { return failed_; }
    bool tooLarge() const { return tooLarge_; }

  private:
    void Emit(std::string_view bytes);
    void EmitCompressed(std::string_view bytes, bool finish);

    Sink sink_;
    Compressor* compressor_;
    std::vector<Entry> entries_;
    std::uint64_t offset_ = 0;
    std::string out_;
    std::string stored_;  // a stored block not yet full
    bool failed_ = false;
    bool tooLarge_ = false;
};

}  // namespace korvel::plant::zip
