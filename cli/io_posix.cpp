// cli/io.h with POSIX calls (Linux: O_TMPFILE, linkat through /proc and sendfile where the
// kernel has them).
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "cli/batch.h"
#include "cli/io.h"

namespace korvel::cli {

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

namespace {

// The signals that end the program and that a handler may catch: a named new file goes with
// the program (SIGPIPE too: a reader of standard error that has gone).
constexpr std::array kEndingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
static_assert(kEndingSignals.size() == 5 && kEndingSignals[0] == SIGINT);

// The name of the new file to remove if a signal ends the program before it is in place:
// what the handler may touch (a fixed buffer, a flag).
char pendingName[PATH_MAX + 64];
volatile std::sig_atomic_t pending = 0;

extern "C" void RemovePendingAndEnd(int signal) {
    if (pending != 0) {
        ::unlink(pendingName);
    }
    // SA_RESETHAND has put the signal's default action back: raised again, it ends the
    // program once this handler returns, with the status the parent expects of the signal.
    ::raise(signal);
}

sigset_t EndingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kEndingSignals) {
        sigaddset(&set, signal);
    }
    return set;
}

// Blocks the ending signals while a new file gets or changes its name, so that none ends the
// program between two steps; they arrive when this goes out of scope.
class SignalsHeld {
  public:
    SignalsHeld() {
        const sigset_t set = EndingSignals();
        ::sigprocmask(SIG_BLOCK, &set, &before_);
    }
    ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t before_;
};

void CatchEndingSignals() {
    static bool caught = false;
    if (std::exchange(caught, true)) {
        return;
    }
    for (const int signal : kEndingSignals) {
        struct sigaction now {};
        if (::sigaction(signal, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) {
            continue;  // ignored by the caller's wish (nohup): it ends nothing
        }
        struct sigaction handler {};
        handler.sa_handler = RemovePendingAndEnd;
        handler.sa_flags = static_cast<int>(SA_RESETHAND);
        sigfillset(&handler.sa_mask);
        ::sigaction(signal, &handler, nullptr);
    }
}

void SetPending(const std::string& name) {
    pending = 0;
    if (name.size() < sizeof pendingName) {
        std::memcpy(pendingName, name.c_str(), name.size() + 1);
        pending = 1;
    }
}

// The folder of a path ("." for a bare name) and its last part.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a chain of symbolic links ends at (the path itself when it is none), which may not
// exist yet; empty with errno ELOOP for a chain without end.
std::string FollowLinks(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat link {};
        if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            return path;
        }
        std::array<char, PATH_MAX> next{};
        const ssize_t length = ::readlink(path.c_str(), next.data(), next.size());
        if (length < 0 || static_cast<std::size_t>(length) >= next.size()) {
            return path;  // the open or the rename reports what stands in the way
        }
        const std::string_view to(next.data(), static_cast<std::size_t>(length));
        path = to.starts_with('/') ? std::string(to) : FolderOf(path) + "/" + std::string(to);
    }
    errno = ELOOP;
    return {};
}

// A name for the new file beside the target, hidden: .plant.csv.korvel-calc-12345-1.
std::string NewName(const OutputFile& file) {
    static unsigned counter = 0;
    return FolderOf(file.target) + "/." + BaseOf(file.target) + ".korvel-calc-" +
           std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

std::string Reason(const char* step, int error) {
    return std::string(step) + ": " + std::strerror(error);
}

// The new file for a regular file (or none yet) at `file.target`: unnamed (O_TMPFILE) where
// the file system and /proc allow, so that no signal and no crash leaves it behind; else a
// hidden name that the handlers of the ending signals remove.
std::string OpenReplacement(OutputFile& file, const struct stat* existing) {
    const std::string folder = FolderOf(file.target);
    file.fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (file.fd >= 0 && ::access(("/proc/self/fd/" + std::to_string(file.fd)).c_str(), F_OK) != 0) {
        ::close(std::exchange(file.fd, -1));  // no /proc to give it a name through
        errno = EOPNOTSUPP;
    }
    if (file.fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return Reason("cannot create a new file beside it", errno);
    }
    if (file.fd < 0) {
        CatchEndingSignals();
        const SignalsHeld held;
        for (int attempt = 0; attempt < 100 && file.fd < 0; ++attempt) {
            file.name = NewName(file);
            file.fd = ::open(file.name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
            if (file.fd < 0 && errno != EEXIST) {
                break;
            }
        }
        if (file.fd < 0) {
            file.name.clear();
            return Reason("cannot create a new file beside it", errno);
        }
        SetPending(file.name);
    }
    if (existing == nullptr) {
        return {};  // 0666 less the umask (or as the folder's default ACL says), as for any file
    }
    // The owner first: a change of owner clears the set-user-ID bit that fchmod then sets.
    struct stat made {};
    if (::fstat(file.fd, &made) != 0 ||
        ((made.st_uid != existing->st_uid || made.st_gid != existing->st_gid) &&
         ::fchown(file.fd, existing->st_uid, existing->st_gid) != 0)) {
        const int error = errno;
        Discard(file);
        return "cannot give the new file the list's owner and group (user " +
               std::to_string(existing->st_uid) + ", group " + std::to_string(existing->st_gid) +
               "): " + std::strerror(error) + "; the file is left as it is";
    }
    if (::fchmod(file.fd, existing->st_mode & 07777) != 0) {
        const int error = errno;
        Discard(file);
        return Reason("cannot give the new file the list's permissions", error);
    }
    return {};
}

}  // namespace

std::string OpenOutput(const std::string& path, OutputFile& file) {
    file = OutputFile{};
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0) {
        if (errno != ENOENT) {
            return Reason("cannot write", errno);
        }
        // None yet (or a link to none): a new file where the links end.
        file.target = FollowLinks(path);
        if (file.target.empty()) {
            return Reason("cannot write", errno);
        }
        return OpenReplacement(file, nullptr);
    }
    if (S_ISDIR(named.st_mode)) {
        return Reason("cannot write", EISDIR);
    }
    // Standard output itself (/dev/stdout, or the file it was sent to): written as standard
    // output is, so that a pipe, a socket or a file opened for appending all work.
    struct stat standard {};
    if (::fstat(STDOUT_FILENO, &standard) == 0 && standard.st_dev == named.st_dev &&
        standard.st_ino == named.st_ino) {
        file.fd = STDOUT_FILENO;
        file.straight = true;
        return {};
    }
    if (!S_ISREG(named.st_mode)) {
        // A FIFO, a terminal, /dev/null: the bytes go straight in, as a shell's > sends them.
        file.fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (file.fd < 0) {
            return Reason("cannot write", errno);
        }
        file.straight = true;
        file.own = true;
        return {};
    }
    if (named.st_nlink > 1) {
        return "the file has " + std::to_string(named.st_nlink) +
               " names (hard links): a new file in its place would part it from the others, so "
               "it is left as it is; write the output to another file and copy it over the list "
               "(cp writes into the file, which keeps its links)";
    }
    file.target = FollowLinks(path);
    if (file.target.empty()) {
        return Reason("cannot write", errno);
    }
    return OpenReplacement(file, &named);
}

Committed Commit(OutputFile& file) {
    if (::fsync(file.fd) != 0 && errno != EINVAL) {
        return {errno, false};
    }
    {
        const SignalsHeld held;
        if (file.name.empty()) {
            // The unnamed file gets a hidden name, then takes the target's in one step.
            const std::string self = "/proc/self/fd/" + std::to_string(file.fd);
            for (int attempt = 0; attempt < 100 && file.name.empty(); ++attempt) {
                std::string name = NewName(file);
                if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) ==
                    0) {
                    file.name = std::move(name);
                } else if (errno != EEXIST) {
                    return {errno, true};
                }
            }
            if (file.name.empty()) {
                return {EEXIST, true};
            }
        }
        if (::rename(file.name.c_str(), file.target.c_str()) != 0) {
            const int error = errno;
            ::unlink(file.name.c_str());
            pending = 0;
            file.name.clear();
            return {error, true};
        }
        pending = 0;
        file.name.clear();
    }
    ::close(std::exchange(file.fd, -1));
    // The rename is on the disk only once the folder is: a crash now keeps the new list.
    if (const int folder =
            ::open(FolderOf(file.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

void Discard(OutputFile& file) {
    if (!file.name.empty()) {
        const SignalsHeld held;
        ::unlink(file.name.c_str());
        pending = 0;
        file.name.clear();
    }
    if (file.fd >= 0 && (file.own || !file.straight)) {
        ::close(file.fd);
    }
    file.fd = -1;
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

bool OwnConsole() {
    return false;  // a terminal stays open when the program ends
}

void WaitForKey() {}

}  // namespace io
}  // namespace korvel::cli
