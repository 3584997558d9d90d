#include "cli/batch.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "cli/io.h"

namespace korvel::cli {
namespace {

// The blocks in which the list is read and the temporary file copied.
constexpr std::size_t kBlockSize = std::size_t{16} << 10;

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
        return fd >= 0 ? io::Close(fd) : 0;
    }

  private:
    int fd_;
};

// The spool's bytes, from its start, to the output: by the system's own copy where it can,
// else through a buffer.
std::optional<BatchError> CopySpool(int spool, const std::string& folder, const Stream& output) {
    for (bool anySent = false;;) {
        const std::ptrdiff_t sent = io::Send(output.fd, spool);
        if (sent > 0) {
            anySent = true;
            continue;
        }
        if (sent == 0) {
            return std::nullopt;
        }
        if (anySent || (errno != EINVAL && errno != ENOSYS)) {
            return BatchError{output.name, 0, "cannot write: " + Reason(errno)};
        }
        break;  // this output takes no copy by the system: the bytes go through a buffer
    }
    if (!io::Rewind(spool)) {
        return BatchError{folder, 0, "cannot read the temporary file back: " + Reason(errno)};
    }
    // Not filled with zeros first: read fills what is used, and pages untouched cost nothing.
    const std::unique_ptr<char[]> block(new char[kBlockSize]);
    for (;;) {
        const std::ptrdiff_t got = io::Read(spool, block.get(), kBlockSize);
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

Outcome RunCsv(const Stream& input, const Destination& output, const Options& options,
               const NoticeHandler& notice) {
    Outcome outcome;
    OwnedFd ownInput(input.closeWhenRead ? input.fd : -1);
    auto fail = [&](BatchError error) {
        outcome.error = std::move(error);
        return outcome;
    };

    // -o: a FIFO, a device or standard output takes the bytes as standard output does;
    // a regular file is replaced by a new file once complete.
    io::OutputFile file;
    struct Discard {
        io::OutputFile& file;
        ~Discard() { io::Discard(file); }
    } discard{file};
    Stream stream = output.stream;
    if (!output.path.empty()) {
        if (std::string why = io::OpenOutput(output.path, file); !why.empty()) {
            return fail({output.path, 0, std::move(why)});
        }
        if (file.straight) {
            stream = {file.fd, output.path};
        }
    }
    const bool toFile = !output.path.empty() && !file.straight;

    bool empty = false;
    if (!toFile && io::SameFile(input.fd, stream.fd, empty)) {
        const std::string name = output.path.empty() ? "standard output" : output.path;
        return fail({input.name, 0,
                     empty ? name +
                                 " is this same file, which the shell emptied "
                                 "before korvel-calc began (\"> " +
                                 input.name +
                                 "\"): the list is lost unless a copy is kept; write -o " +
                                 input.name + " to update a list in place"
                           : name + " is this same file; write -o " + input.name +
                                 " to update a list in place"});
    }

    // The output goes first to a file no one else reads.
    const std::string folder = toFile ? std::string() : io::TemporaryFolder();
    OwnedFd spool(toFile ? -1 : io::OpenSpool(folder));
    if (!toFile && spool.get() < 0) {
        return fail({folder, 0, "cannot create a temporary file: " + Reason(errno)});
    }
    const int target = toFile ? file.fd : spool.get();
    auto writeFault = [&](int error) {
        return toFile ? BatchError{output.path, 0, "cannot write: " + Reason(error)}
                      : BatchError{folder, 0, "cannot write the temporary file: " + Reason(error)};
    };

    int writeError = 0;
    plant::Run run(
        options,
        [&](std::string_view bytes) {
            writeError = WriteAll(target, bytes);
            return writeError == 0;
        },
        [&](plant::NoticeKind kind, const plant::Report& report) {
            if (notice) {
                notice(kind, {input.name, report.line, report.message});
            }
        });

    const std::unique_ptr<char[]> block(new char[kBlockSize]);
    bool going = true;
    while (going) {
        const std::ptrdiff_t got = io::Read(input.fd, block.get(), kBlockSize);
        if (got < 0) {
            return fail({input.name, 0, "cannot read: " + Reason(errno)});
        }
        if (got == 0) {
            break;
        }
        going = run.Feed(std::string_view(block.get(), static_cast<std::size_t>(got)));
    }
    ownInput.Close();
    const bool complete = going && run.Finish();
    outcome.summary = run.summary();
    if (!complete) {
        if (run.outputFailed()) {
            return fail(writeFault(writeError));
        }
        return fail({input.name, run.fault()->line, run.fault()->message});
    }
    if (!toFile) {
        if (!io::Rewind(spool.get())) {
            return fail({folder, 0, "cannot read the temporary file back: " + Reason(errno)});
        }
        if (std::optional<BatchError> error = CopySpool(spool.get(), folder, stream)) {
            return fail(std::move(*error));
        }
        return outcome;
    }
    // Only a file whose every byte is on the disk takes the list's name.
    if (const io::Committed committed = io::Commit(file); committed.error != 0) {
        return fail(committed.placing ? BatchError{output.path, 0,
                                                   "cannot put the new file in its place: " +
                                                       Reason(committed.error)}
                                      : writeFault(committed.error));
    }
    return outcome;
}

}  // namespace korvel::cli
