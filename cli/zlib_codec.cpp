/*
 * Wraps zlib's raw deflate streams behind the zip reader's Inflater and the writer's Compressor.
 * Each object owns one z_stream, which its constructor starts and its destructor ends, and a 64
 * KiB output block that each zlib pass fills before the bytes are handed on. Reset readies the
 * same stream for the next entry. A stream that could not start is remembered in ready_, and every
 * later call then fails without touching it.
 */
#include "cli/zlib_codec.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <string>

namespace korvel::cli {
namespace {

// 64 << 10 = 65536 bytes of output per zlib pass.
constexpr std::size_t kOutBlock = std::size_t{64} << 10;
// Raw deflate, as zip holds it: no zlib header or checksum.
constexpr int kRawWindowBits = -15;

class Inflater final : public plant::zip::Inflater {
  public:
    // A failed start is kept rather than thrown, and Inflate reports it on its first call.
    Inflater() { ready_ = inflateInit2(&stream_, kRawWindowBits) == Z_OK; }
    ~Inflater() override {
        if (ready_) {
            inflateEnd(&stream_);
        }
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    void Reset() override {
        if (ready_) {
            inflateReset(&stream_);
        }
        ended_ = false;
    }

    bool Inflate(std::string_view in, const std::function<bool(std::string_view)>& out, bool& done,
                 std::string& why) override {
        if (!ready_) {
            why = "zlib could not start (out of memory)";
            return false;
        }
        // Once Z_STREAM_END was seen the entry is complete: an empty chunk is accepted, and any
        // further bytes mark the entry as damaged.
        if (ended_) {
            done = true;
            return in.empty() || Fail(why, "bytes after the end of an entry's compressed data");
        }
        // zlib takes no const input, but does not write to it.
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        stream_.avail_in = static_cast<uInt>(in.size());
        // Inflate again while input remains or zlib filled the whole block, since a full block can
        // mean more output is still waiting.
        do {
            stream_.next_out = reinterpret_cast<Bytef*>(block_.data());
            stream_.avail_out = static_cast<uInt>(block_.size());
            const int status = inflate(&stream_, Z_NO_FLUSH);
            // Z_BUF_ERROR only means no progress was possible on this pass, not damage, so it is
            // let through.
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
                return Fail(why, stream_.msg != nullptr ? stream_.msg : "damaged compressed data");
            }
            const std::size_t made = block_.size() - stream_.avail_out;
            // A false from the consumer ends this entry early, without an error.
            if (made > 0 && !out(std::string_view(block_.data(), made))) {
                return true;
            }
            if (status == Z_STREAM_END) {
                ended_ = true;
                done = true;
                return stream_.avail_in == 0 ||
                       Fail(why, "bytes after the end of an entry's compressed data");
            }
            // No progress and no input left: zlib needs the next chunk, so return and wait for it.
            if (status == Z_BUF_ERROR && stream_.avail_in == 0) {
                break;
            }
        } while (stream_.avail_in > 0 || stream_.avail_out == 0);
        return true;
    }

  private:
    static bool Fail(std::string& why, std::string_view what) {
        why = "compressed data damaged (" + std::string(what) + ")";
        return false;
    }

    z_stream stream_{};
    bool ready_ = false;
    bool ended_ = false;
    std::array<char, kOutBlock> block_{};
};

class Compressor final : public plant::zip::Compressor {
  public:
    Compressor() {
        ready_ = deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kRawWindowBits, 8,
                              Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Compressor() override {
        if (ready_) {
            deflateEnd(&stream_);
        }
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    void Reset() override {
        if (ready_) {
            deflateReset(&stream_);
        }
    }

    bool Compress(std::string_view in, bool finish, std::string& out) override {
        if (!ready_) {
            return false;
        }
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        stream_.avail_in = static_cast<uInt>(in.size());
        for (;;) {
            stream_.next_out = reinterpret_cast<Bytef*>(block_.data());
            stream_.avail_out = static_cast<uInt>(block_.size());
            const int status = deflate(&stream_, finish ? Z_FINISH : Z_NO_FLUSH);
            if (status == Z_STREAM_ERROR) {
                return false;
            }
            out.append(block_.data(), block_.size() - stream_.avail_out);
            // With finish, loop until zlib reports the stream's end, which may take several full
            // blocks; otherwise stop once all input is taken and the block was not filled, so no
            // output is left pending.
            if (finish ? status == Z_STREAM_END : stream_.avail_in == 0 && stream_.avail_out != 0) {
                return true;
            }
        }
    }

  private:
    z_stream stream_{};
    bool ready_ = false;
    std::array<char, kOutBlock> block_{};
};

}  // namespace

std::unique_ptr<plant::zip::Inflater> ZlibInflater() {
    return std::make_unique<Inflater>();
}

std::unique_ptr<plant::zip::Compressor> ZlibCompressor() {
    return std::make_unique<Compressor>();
}

}  // namespace korvel::cli
