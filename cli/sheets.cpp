#include "cli/sheets.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "cli/io.h"

namespace korvel::cli {

std::optional<BatchError> WriteWholeFile(const std::string& path, std::string_view bytes) {
    // The same road as -o: a new file beside the target that takes its place only when
    // complete and on the disk, links followed, owner and permissions kept.
    io::OutputFile file;
    if (const std::string why = io::OpenOutput(path, file); !why.empty()) {
        return BatchError{path, 0, why};
    }
    if (const int error = WriteAll(file.fd, bytes); error != 0) {
        io::Discard(file);
        return BatchError{path, 0, std::string("cannot write: ") + std::strerror(error)};
    }
    if (const io::Committed committed = io::Commit(file); committed.error != 0) {
        io::Discard(file);
        return BatchError{path, 0,
                          std::string(committed.placing ? "cannot put the new file in its place: "
                                                        : "cannot write: ") +
                              std::strerror(committed.error)};
    }
    return std::nullopt;
}

std::string Today() {
    const std::time_t now = std::time(nullptr);
    // One thread: the C library's own buffer is safe here, on every system.
    const std::tm* local = std::localtime(&now);
    std::array<char, 16> text{};
    if (local == nullptr || std::strftime(text.data(), text.size(), "%Y-%m-%d", local) == 0) {
        return {};
    }
    return text.data();
}

}  // namespace korvel::cli
