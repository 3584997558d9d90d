#include "cli/batch.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "cli/gb18030_iconv.h"

namespace korvel::batch {
namespace {

// The blocks in which the list is read and the temporary file copied.
constexpr std::size_t kBlockSize = std::size_t{64} << 10;

std::string Reason(int error) {
    return std::strerror(error);
}

// A file descriptor closed when it goes out of scope.
class OwnedFd {
  public:
    explicit OwnedFd(int fd = -1) : fd_(fd) {}
    ~OwnedFd() { Close(); }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    int get() const { return fd_; }
    // Closes now; the errno of a failed close, or 0.
    int Close() {
        const int fd = std::exchange(fd_, -1);
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

  private:
    int fd_;
};

// The folder of temporary files: TMPDIR, else /tmp.
std::string TemporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// A temporary file only this process reaches: unnamed (O_TMPFILE), so that it is gone
// however the program ends; where the file system cannot do that, a file of mode 0600
// whose name is removed at once.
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

// The spool's bytes, from its start, to the output: by sendfile where the kernel can copy
// them itself, else through a buffer.
std::optional<BatchError> CopySpool(int spool, const std::string& folder, const Stream& output) {
    for (bool anySent = false;;) {
        const ssize_t sent = ::sendfile(output.fd, spool, nullptr, std::size_t{1} << 30);
        if (sent > 0 || (sent < 0 && errno == EINTR)) {
            anySent = anySent || sent > 0;
            continue;
        }
        if (sent == 0) {
            return std::nullopt;
        }
        if (anySent || (errno != EINVAL && errno != ENOSYS)) {
            return BatchError{output.name, 0, "cannot write: " + Reason(errno)};
        }
        break;  // this output takes no sendfile: the bytes go through a buffer
    }
    if (::lseek(spool, 0, SEEK_SET) != 0) {
        return BatchError{folder, 0, "cannot read the temporary file back: " + Reason(errno)};
    }
    // Not filled with zeros first: read fills what is used, and pages untouched cost nothing.
    const std::unique_ptr<char[]> block(new char[kBlockSize]);
    for (;;) {
        const ssize_t got = ::read(spool, block.get(), kBlockSize);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return BatchError{folder, 0, "cannot read the temporary file back: " + Reason(errno)};
        }
        if (got == 0) {
            return std::nullopt;
        }
        const int error =
            WriteAll(output.fd, std::string_view(block.get(), static_cast<std::size_t>(got)));
        if (error != 0) {
            return BatchError{output.name, 0, "cannot write: " + Reason(error)};
        }
    }
}

// A new file beside `path` for its next contents, with the mode the file has (or that a new
// file would get), and its name.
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

// Whether two descriptors reach the same regular file.
bool SameFile(int a, int b, bool& empty) {
    struct stat first {};
    struct stat second {};
    if (::fstat(a, &first) != 0 || ::fstat(b, &second) != 0 || !S_ISREG(first.st_mode)) {
        return false;
    }
    empty = first.st_size == 0;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

std::string Describe(const BatchError& error) {
    std::string text = error.file;
    if (error.line > 0) {
        text += ':';
        text += std::to_string(error.line);
    }
    text += ": ";
    text += error.message;
    return text;
}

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

Outcome RunCsv(const Stream& input, const Destination& output, const Options& options,
               const NoticeHandler& notice) {
    Outcome outcome;
    auto fail = [&](BatchError error) {
        outcome.error = std::move(error);
        return outcome;
    };
    const bool toFile = !output.path.empty();
    bool empty = false;
    if (!toFile && SameFile(input.fd, output.stream.fd, empty)) {
        return fail({input.name, 0,
                     empty ? "standard output is this same file, which the shell emptied "
                             "before korvel-calc began (\"> " +
                                 input.name +
                                 "\"): the list is lost unless a copy is kept; write -o " +
                                 input.name + " to update a list in place"
                           : "standard output is this same file; write -o " + input.name +
                                 " to update a list in place"});
    }

    // The output goes first to a file no one else reads.
    const std::string folder = toFile ? std::string() : TemporaryFolder();
    std::string besideName;
    OwnedFd target(toFile ? OpenBeside(output.path, besideName) : OpenSpool(folder));
    if (target.get() < 0) {
        return fail(
            toFile
                ? BatchError{output.path, 0, "cannot create a new file beside it: " + Reason(errno)}
                : BatchError{folder, 0, "cannot create a temporary file: " + Reason(errno)});
    }
    // The new file beside the output goes again unless it is renamed into place.
    bool renamed = false;
    struct Remove {
        const std::string& name;
        const bool& renamed;
        ~Remove() {
            if (!name.empty() && !renamed) {
                ::unlink(name.c_str());
            }
        }
    } remove{besideName, renamed};
    auto writeFault = [&](int error) {
        return toFile ? BatchError{output.path, 0, "cannot write: " + Reason(error)}
                      : BatchError{folder, 0, "cannot write the temporary file: " + Reason(error)};
    };

    int writeError = 0;
    IconvGb18030 gb18030;
    plant::Run run(
        options,
        [&](std::string_view bytes) {
            writeError = WriteAll(target.get(), bytes);
            return writeError == 0;
        },
        &gb18030,
        [&](plant::NoticeKind kind, const plant::Report& report) {
            if (notice) {
                notice(kind, {input.name, report.line, report.message});
            }
        });

    const std::unique_ptr<char[]> block(new char[kBlockSize]);
    bool going = true;
    while (going) {
        const ssize_t got = ::read(input.fd, block.get(), kBlockSize);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return fail({input.name, 0, "cannot read: " + Reason(errno)});
        }
        if (got == 0) {
            break;
        }
        going = run.Feed(std::string_view(block.get(), static_cast<std::size_t>(got)));
    }
    const bool complete = going && run.Finish();
    outcome.summary = run.summary();
    if (!complete) {
        if (run.outputFailed()) {
            return fail(writeFault(writeError));
        }
        return fail({input.name, run.fault()->line, run.fault()->message});
    }
    if (!toFile) {
        if (::lseek(target.get(), 0, SEEK_SET) != 0) {
            return fail({folder, 0, "cannot read the temporary file back: " + Reason(errno)});
        }
        if (std::optional<BatchError> error = CopySpool(target.get(), folder, output.stream)) {
            return fail(std::move(*error));
        }
        return outcome;
    }
    // Only a file whose every byte is on the disk takes the list's name.
    if (::fsync(target.get()) != 0 && errno != EINVAL) {
        return fail(writeFault(errno));
    }
    if (const int error = target.Close(); error != 0) {
        return fail(writeFault(error));
    }
    if (::rename(besideName.c_str(), output.path.c_str()) != 0) {
        return fail({output.path, 0, "cannot put the new file in its place: " + Reason(errno)});
    }
    renamed = true;
    return outcome;
}

}  // namespace korvel::batch
