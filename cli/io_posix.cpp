// cli/io.h with POSIX calls (Linux: O_TMPFILE and sendfile where the kernel has them).
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "cli/batch.h"
#include "cli/io.h"

namespace korvel::batch {

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

namespace io {

bool StartProgram(int argc, char** argv, Start& start) {
    // A reader that closes the pipe early (`korvel-calc --csv big.csv | head -2`) ends the
    // program quietly, as it ends other Unix filters, whatever the parent left set.
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &pipeSignal, nullptr);
    // A standard stream the parent left closed stays taken, by /dev/null opened for reading
    // only, so that no file this program opens gets its number: a write to a closed
    // standard output then fails as it should, instead of landing in the temporary file.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0) {
            start.standardInputClosed = start.standardInputClosed || fd == STDIN_FILENO;
            if (::open("/dev/null", O_RDONLY) != fd) {
                return false;
            }
        }
    }
    start.arguments.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
    return true;
}

int OpenForReading(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

std::ptrdiff_t Read(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got >= 0 || errno != EINTR) {
            return got;
        }
    }
}

bool Rewind(int fd) {
    return ::lseek(fd, 0, SEEK_SET) == 0;
}

bool Seek(int fd, std::uint64_t offset) {
    return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

bool SizeOf(int fd, std::uint64_t& size) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    size = static_cast<std::uint64_t>(status.st_size);
    return true;
}

int Close(int fd) {
    return ::close(fd) != 0 ? errno : 0;
}

std::ptrdiff_t Send(int to, int from) {
    for (;;) {
        const ssize_t sent = ::sendfile(to, from, nullptr, std::size_t{1} << 30);
        if (sent >= 0 || errno != EINTR) {
            return sent;
        }
    }
}

// TMPDIR, else /tmp.
std::string TemporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// Unnamed (O_TMPFILE), so that it is gone however the program ends; where the file system
// cannot do that, a file of mode 0600 whose name is removed at once.
int OpenSpool(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
        return fd;
    }
    std::string path = folder + "/korvel-calc-XXXXXX";
    const int named = ::mkostemp(path.data(), O_CLOEXEC);
    if (named >= 0) {
        ::unlink(path.c_str());
    }
    return named;
}

// With the mode the file has (or that a new file would get).
int OpenBeside(const std::string& path, std::string& name) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    name = folder + "." + base + ".korvel-calc-XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        return fd;
    }
    struct stat existing {};
    mode_t mode = 0;
    if (::stat(path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    return fd;
}

int Sync(int fd) {
    return ::fsync(fd) != 0 && errno != EINVAL ? errno : 0;
}

int Replace(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) != 0 ? errno : 0;
}

void Remove(const std::string& name) {
    ::unlink(name.c_str());
}

bool SameFile(int a, int b, bool& empty) {
    struct stat first {};
    struct stat second {};
    if (::fstat(a, &first) != 0 || ::fstat(b, &second) != 0 || !S_ISREG(first.st_mode)) {
        return false;
    }
    empty = first.st_size == 0;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace io
}  // namespace korvel::batch
