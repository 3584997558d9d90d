// Deflate and inflate for the workbook's zip entries, by zlib (Debian's, for Linux and for the
// mingw-w64 build alike).
#pragma once

#include <memory>

#include "plant/zip.h"

namespace korvel::cli {

std::unique_ptr<plant::zip::Inflater> ZlibInflater();
std::unique_ptr<plant::zip::Compressor> ZlibCompressor();

}  // namespace korvel::cli
