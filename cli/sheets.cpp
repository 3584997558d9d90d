#include "cli/sheets.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "cli/io.h"

namespace korvel::batch {

std::optional<BatchError> WriteWholeFile(const std::string& path, std::string_view bytes) {
    std::string beside;
    const int fd = io::OpenBeside(path, beside);
    if (fd < 0) {
        return BatchError{
            path, 0, std::string("cannot create a new file beside it: ") + std::strerror(errno)};
    }
    int error = WriteAll(fd, bytes);
    if (error == 0) {
        error = io::Sync(fd);
    }
    const int closed = io::Close(fd);
    if (error == 0) {
        error = closed;
    }
    if (error != 0) {
        io::Remove(beside);
        return BatchError{path, 0, std::string("cannot write: ") + std::strerror(error)};
    }
    if (const int replaced = io::Replace(beside, path); replaced != 0) {
        io::Remove(beside);
        return BatchError{
            path, 0,
            std::string("cannot put the new file in its place: ") + std::strerror(replaced)};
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

}  // namespace korvel::batch
