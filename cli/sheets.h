// korvel-calc's calculation sheets (--sheets): the file they go to and the date they carry
// when none is given. The sheets themselves are plant/sheet.h's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/batch.h"

namespace korvel::cli {

// Writes `bytes` as the file `path`: through a new file beside it that takes its name only
// once every byte is on the disk, so that a failed write leaves no half a file behind.
std::optional<BatchError> WriteWholeFile(const std::string& path, std::string_view bytes);

// Today's date on this computer's clock, "2026-12-13", as a design institute dates a sheet.
std::string Today();

}  // namespace korvel::cli
