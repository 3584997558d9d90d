// A build without zlib (one that only compares the calculation's digits on another processor):
// a workbook read is then a fault that says so, never a silent misreading, and one written
// is left uncompressed.
#include <string>

#include "cli/zlib_codec.h"

namespace korvel::cli {
namespace {

class NoInflater final : public plant::zip::Inflater {
  public:
    void Reset() override {}
    bool Inflate(std::string_view, const std::function<bool(std::string_view)>&, bool&,
                 std::string& why) override {
        why = "this build of korvel-calc reads no workbooks (built without zlib)";
        return false;
    }
};

}  // namespace

std::unique_ptr<plant::zip::Inflater> ZlibInflater() {
    return std::make_unique<NoInflater>();
}

// The writer keeps the entries in stored deflate blocks, which needs no compressor.
std::unique_ptr<plant::zip::Compressor> ZlibCompressor() {
    return nullptr;
}

}  // namespace korvel::cli
