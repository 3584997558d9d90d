/*
 * Runs a plant list through plant::Run between descriptors and returns any failure as a BatchError
 * in the Outcome. RunCsv reads one block first. Text is then fed to the run block by block;
 * anything else goes to ReadWorkbookList, which spools a pipe to a temporary file so the workbook
 * reader can read at offsets. The run's output, wrapped by a WorkbookWriter when one is asked for,
 * goes either to the new file io::OpenOutput made for a regular path, committed at the end, or to
 * a temporary spool. CopySpool sends the spool to the stream only after the run and any workbook
 * writer have finished. OwnedFd closes the descriptors it holds on every return path.
 */
#include "cli/batch.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "cli/io.h"
#include "cli/zlib_codec.h"
#include "plant/xlsx_read.h"
#include "plant/xlsx_write.h"

namespace korvel::cli {
namespace {

// The blocks in which the list is read and the temporary file copied.
constexpr std::size_t kBlockSize = std::size_t{16} << 10;

// The system's text for an errno value, put after each message's colon.
std::string Reason(int error) {
    return std::strerror(error);
}

// A file descriptor closed when it goes out of scope.
class OwnedFd {
  public:
    // -1 means nothing is owned; Close and the destructor then do nothing.
    explicit OwnedFd(int fd = -1) : fd_(fd) {}
    ~OwnedFd() { Close(); }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    int get() const { return fd_; }
    // Closes now; the errno of a failed close, or 0.
    int Close() {
        // fd_ is cleared before closing, so a later Close or the destructor never closes the same
        // descriptor twice.
        const int fd = std::exchange(fd_, -1);
        return fd >= 0 ? io::Close(fd) : 0;
    }

  private:
    int fd_;
};

// The spool's bytes, from its start, to the output: by the system's own copy where it can,
// else through a buffer.
std::optional<BatchError> CopySpool(int spool, const std::string& folder, const Stream& output) {
    // io::Send is repeated until it reports 0. anySent records whether bytes already went out,
    // because falling back to the buffer would then send them a second time.
    for (bool anySent = false;;) {
        const std::ptrdiff_t sent = io::Send(output.fd, spool);
        if (sent > 0) {
            anySent = true;
            continue;
        }
        if (sent == 0) {
            return std::nullopt;
        }
        // EINVAL or ENOSYS before any byte went means the output takes no system copy. Any other
        // errno, or a failure after bytes were sent, is a write fault.
        if (anySent || (errno != EINVAL && errno != ENOSYS)) {
            return BatchError{output.name, 0, "cannot write: " + Reason(errno)};
        }
        break;  // this output takes no copy by the system: the bytes go through a buffer
    }
    // Reading restarts from the spool's start, whatever the attempted system copy did to its
    // offset.
    if (!io::Rewind(spool)) {
        return BatchError{folder, 0, "cannot read the temporary file back: " + Reason(errno)};
    }
    // Not filled with zeros first: read fills what is used, and pages untouched cost nothing.
    const std::unique_ptr<char[]> block(new char[kBlockSize]);
    for (;;) {
        // Each block is written whole before the next read. A read of 0 ends the copy. A read
        // failure names the temporary folder, a write failure names the output.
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

// A workbook's sheet to the run. The reader asks for bytes here and there in the file: a list
// that comes by a pipe is first copied to a temporary file, `first` being what was read of it.
std::optional<BatchError> ReadWorkbookList(const Stream& input, const std::string& wanted,
                                           std::string_view first, plant::Run& run,
                                           const NoticeHandler& notice, std::string& sheet) {
    std::uint64_t size = 0;
    int fd = input.fd;
    // A size from io::SizeOf is taken to mean the input is seekable; the reader is then given the
    // input descriptor itself, and no spool is made.
    const bool seekable = io::SizeOf(input.fd, size);
    const std::string folder = seekable ? std::string() : io::TemporaryFolder();
    // A spool is opened only for an input that is not seekable; -1 leaves the OwnedFd owning
    // nothing.
    const OwnedFd spool(seekable ? -1 : io::OpenSpool(folder));
    if (!seekable) {
        if (spool.get() < 0) {
            return BatchError{folder, 0, "cannot create a temporary file: " + Reason(errno)};
        }
        // The bytes RunCsv already read come first, since they are gone from the pipe. size counts
        // them and every later block, and becomes the size the reader is told.
        int error = WriteAll(spool.get(), first);
        size = first.size();
        const std::unique_ptr<char[]> block(new char[kBlockSize]);
        // got starts at 1 only to enter the loop. A read of 0 writes nothing and ends the loop; a
        // write error stops it before the next read.
        for (std::ptrdiff_t got = 1; error == 0 && got > 0;) {
            got = io::Read(input.fd, block.get(), kBlockSize);
            if (got < 0) {
                return BatchError{input.name, 0, "cannot read: " + Reason(errno)};
            }
            error =
                WriteAll(spool.get(), std::string_view(block.get(), static_cast<std::size_t>(got)));
            size += static_cast<std::uint64_t>(got);
        }
        if (error != 0) {
            return BatchError{folder, 0, "cannot write the temporary file: " + Reason(error)};
        }
        // From here every read at an offset goes to the spool, which holds the whole input.
        fd = spool.get();
    }
    // The reader hands each piece of the sheet's CSV to run.Feed. Its notices are passed on under
    // the input's name when a handler is set.
    plant::WorkbookReader reader(
        size, wanted, [&](std::string_view csv) { return run.Feed(csv); },
        [&](plant::NoticeKind kind, const plant::Report& report) {
            if (notice) {
                notice(kind, {input.name, report.line, report.message});
            }
        });
    const std::unique_ptr<plant::zip::Inflater> inflater = ZlibInflater();
    // Seeks to offset, then reads until count bytes arrive or the file ends. A short result at the
    // end is trimmed, not an error: count 100 with 60 bytes left returns those 60 and true.
    auto readAt = [&](std::uint64_t offset, std::size_t count, std::string& bytes,
                      std::string& why) {
        bytes.resize(count);
        if (!io::Seek(fd, offset)) {
            why = "cannot read: " + Reason(errno);
            return false;
        }
        std::size_t got = 0;
        while (got < count) {
            const std::ptrdiff_t read = io::Read(fd, bytes.data() + got, count - got);
            if (read < 0) {
                why = "cannot read: " + Reason(errno);
                return false;
            }
            if (read == 0) {
                break;
            }
            got += static_cast<std::size_t>(read);
        }
        bytes.resize(got);
        return true;
    };
    plant::ReadWorkbook(reader, readAt, *inflater);
    // The sheet's name is stored even when the reader fails, so a failed outcome carries it too.
    sheet = reader.sheetName();
    if (reader.fault()) {
        return BatchError{input.name, reader.fault()->line, reader.fault()->message};
    }
    return std::nullopt;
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

std::string DroppedOutput(const std::string& list, bool workbook) {
    // The extension is what follows the last dot of the file's own name: C:\my.lists\plant has
    // none, nor has ".csv", whose dot begins the name.
    const std::size_t folder = list.find_last_of("/\\:");
    const std::size_t dot = list.rfind('.');
    // The dot must come after the name's first character. For "C:\lists\plant.csv" the last
    // separator is the backslash and the dot lies past it, giving "C:\lists\plant-korvel.csv".
    const bool extension =
        dot != std::string::npos && (folder == std::string::npos || dot > folder + 1);
    return (extension ? list.substr(0, dot) : list) + (workbook ? "-korvel.xlsx" : "-korvel.csv");
}

bool ReadsAsWorkbook(const std::string& path) {
    const OwnedFd fd(io::OpenForReading(path));
    if (fd.get() < 0) {
        return false;
    }
    // plant::KindOf needs the first 8 bytes; a file shorter than that is text.
    std::array<char, 8> start{};
    std::size_t got = 0;
    // A read error ends the loop as the end of the file does, and only the bytes got so far are
    // judged.
    while (got < start.size()) {
        const std::ptrdiff_t read = io::Read(fd.get(), start.data() + got, start.size() - got);
        if (read <= 0) {
            break;
        }
        got += static_cast<std::size_t>(read);
    }
    return plant::KindOf(std::string_view(start.data(), got)) != plant::FileKind::Text;
}

Outcome RunCsv(const Stream& input, const Destination& output, const Options& options,
               const NoticeHandler& notice, const WorkbookChoice& workbooks) {
    Outcome outcome;
    // ownInput owns the input only when closeWhenRead is set. It is closed after reading, or by
    // its destructor on an early return.
    OwnedFd ownInput(input.closeWhenRead ? input.fd : -1);
    // Stores the error and returns the outcome, so a summary or sheet already set goes back with
    // it.
    auto fail = [&](BatchError error) {
        outcome.error = std::move(error);
        return outcome;
    };

    // -o: a FIFO, a device or standard output takes the bytes as standard output does;
    // a regular file is replaced by a new file once complete.
    io::OutputFile file;
    // Declared before any early return, so io::Discard is called on the output file whichever way
    // RunCsv leaves.
    struct Discard {
        io::OutputFile& file;
        ~Discard() { io::Discard(file); }
    } discard{file};
    // stream stays the caller's descriptor unless a path is given whose file io::OpenOutput marks
    // straight; that file is then written as standard output is.
    Stream stream = output.stream;
    if (!output.path.empty()) {
        if (std::string why = io::OpenOutput(output.path, file); !why.empty()) {
            return fail({output.path, 0, std::move(why)});
        }
        if (file.straight) {
            stream = {file.fd, output.path};
        }
    }
    // toFile means a named path written through a new file that is committed at the end; otherwise
    // the output goes through a spool.
    const bool toFile = !output.path.empty() && !file.straight;

    bool empty = false;
    // Only a spooled output is checked against the input, since copying it back would overwrite
    // the list being read. empty reports that file already empty, which the message blames on a
    // shell redirection.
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
    // Every byte of the run goes to target: the new file, or the spool.
    const int target = toFile ? file.fd : spool.get();
    // A write failure names the output path when writing there, else the temporary folder.
    auto writeFault = [&](int error) {
        return toFile ? BatchError{output.path, 0, "cannot write: " + Reason(error)}
                      : BatchError{folder, 0, "cannot write the temporary file: " + Reason(error)};
    };

    // writeError keeps the last WriteAll result, so a failed run can report the errno of its
    // write.
    int writeError = 0;
    auto writeTarget = [&](std::string_view bytes) {
        writeError = WriteAll(target, bytes);
        return writeError == 0;
    };
    // A workbook out: the run's CSV goes through the workbook writer.
    const std::unique_ptr<plant::zip::Compressor> compressor =
        workbooks.write ? ZlibCompressor() : nullptr;
    std::optional<plant::WorkbookWriter> workbook;
    const plant::Run* runSoFar = nullptr;
    if (workbooks.write) {
        // The layout callback reads the run's summary for the separator and title rows, through
        // runSoFar, which must be set before the writer asks for a layout.
        workbook.emplace(writeTarget, compressor.get(), "", [&] {
            const plant::Summary summary = runSoFar->summary();
            return plant::WorkbookWriter::Layout{
                summary.separator == plant::Separator::Tab ? '\t' : ',', summary.titleRows};
        });
    }
    // The run writes through the workbook writer when there is one, else straight to target.
    plant::Run run(
        options,
        [&](std::string_view bytes) {
            return workbook ? workbook->Write(bytes) : writeTarget(bytes);
        },
        [&](plant::NoticeKind kind, const plant::Report& report) {
            if (notice) {
                notice(kind, {input.name, report.line, report.message});
            }
        });
    // Set before any input is fed, so the workbook writer's layout callback finds the run.
    runSoFar = &run;

    const std::unique_ptr<char[]> block(new char[kBlockSize]);
    bool going = true;
    const std::ptrdiff_t first = io::Read(input.fd, block.get(), kBlockSize);
    if (first < 0) {
        return fail({input.name, 0, "cannot read: " + Reason(errno)});
    }
    const std::string_view firstBytes(block.get(), static_cast<std::size_t>(first));
    // Any input that is not text goes to the workbook reader, which takes along the bytes already
    // read.
    if (plant::KindOf(firstBytes) != plant::FileKind::Text) {
        outcome.fromWorkbook = true;
        if (std::optional<BatchError> error =
                ReadWorkbookList(input, workbooks.sheet, firstBytes, run, notice, outcome.sheet)) {
            return fail(std::move(*error));
        }
        if (workbook) {
            // The output workbook's sheet takes the name of the sheet that was read.
            workbook->SetSheetName(outcome.sheet);
        }
    } else {
        // An empty input is not fed, and the loop below is skipped because first is 0.
        going = first == 0 || run.Feed(firstBytes);
        while (going && first > 0) {
            const std::ptrdiff_t got = io::Read(input.fd, block.get(), kBlockSize);
            if (got < 0) {
                return fail({input.name, 0, "cannot read: " + Reason(errno)});
            }
            if (got == 0) {
                break;
            }
            // going turns false when Feed refuses a block, which stops reading at once; the run's
            // fault then says why.
            going = run.Feed(std::string_view(block.get(), static_cast<std::size_t>(got)));
        }
    }
    // Closed before Finish and any commit, so a list updated in place is no longer open when the
    // new file replaces it.
    ownInput.Close();
    // The run's Finish is skipped once a Feed has failed, and the workbook's Finish once the run's
    // has failed; complete needs all three.
    const bool complete = going && run.Finish() && (!workbook || workbook->Finish());
    // Stored before any failure return, so a failed outcome still carries the summary.
    outcome.summary = run.summary();
    if (!complete) {
        // Faults are checked in order: the workbook writer's own fault first, then a failed output
        // write or no run fault at all (both reported from writeError), then the list's fault with
        // its line.
        if (workbook && workbook->fault()) {
            return fail({toFile ? output.path : stream.name, 0, *workbook->fault()});
        }
        if (run.outputFailed() || !run.fault()) {
            return fail(writeFault(writeError));
        }
        return fail({input.name, run.fault()->line, run.fault()->message});
    }
    if (!toFile) {
        // Bytes reach the stream only now, once the whole run has succeeded. The spool is rewound
        // because writing left its offset at the end.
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
        // placing separates a failed move into the list's place from a failure to get the new
        // file's bytes written.
        return fail(committed.placing ? BatchError{output.path, 0,
                                                   "cannot put the new file in its place: " +
                                                       Reason(committed.error)}
                                      : writeFault(committed.error));
    }
    return outcome;
}

}  // namespace korvel::cli
