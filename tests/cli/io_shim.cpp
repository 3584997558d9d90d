// Preloaded into korvel-calc by tests/cli/run_cases.py (LD_PRELOAD) to see how it puts a
// new file in place: each fsync, linkat and rename is logged, in order, to the file that
// KORVEL_SHIM_LOG names ("fsync file", "fsync folder", "linkat", "rename"); with
// KORVEL_SHIM_NO_TMPFILE set, an open with O_TMPFILE fails as on a file system without it.
// The calls themselves go on to the C library unchanged.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

using OpenFunction = int (*)(const char*, int, ...);

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

void Log(std::string_view line) {
    const char* path = std::getenv("KORVEL_SHIM_LOG");
    if (path == nullptr) {
        return;
    }
    static const auto open = Next<OpenFunction>("open");
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        if (::write(fd, line.data(), line.size()) < 0) {
            // Nothing to do: the test sees the line missing.
        }
        ::close(fd);
    }
}

bool RefusesTmpfile(int flags) {
    return (flags & O_TMPFILE) == O_TMPFILE && std::getenv("KORVEL_SHIM_NO_TMPFILE") != nullptr;
}

bool TakesMode(int flags) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

// What open and open64 do alike, once each has taken its mode from its own arguments: an
// unnamed file refused when the test asks, else the library's own function.
int OpenThrough(OpenFunction next, const char* path, int flags, mode_t mode) {
    if (RefusesTmpfile(flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return next(path, flags, mode);
}

}  // namespace

extern "C" {

int fsync(int fd) {
    struct stat file {};
    Log(::fstat(fd, &file) == 0 && S_ISDIR(file.st_mode) ? "fsync folder\n" : "fsync file\n");
    static const auto next = Next<int (*)(int)>("fsync");
    return next(fd);
}

int rename(const char* from, const char* to) {
    Log("rename\n");
    static const auto next = Next<int (*)(const char*, const char*)>("rename");
    return next(from, to);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    Log("linkat\n");
    static const auto next = Next<int (*)(int, const char*, int, const char*, int)>("linkat");
    return next(fromFolder, from, toFolder, to, flags);
}

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (TakesMode(flags)) {
        std::va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, unsigned));
        va_end(arguments);
    }
    static const auto next = Next<OpenFunction>("open");
    return OpenThrough(next, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (TakesMode(flags)) {
        std::va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, unsigned));
        va_end(arguments);
    }
    static const auto next = Next<OpenFunction>("open64");
    return OpenThrough(next, path, flags, mode);
}

}  // extern "C"
