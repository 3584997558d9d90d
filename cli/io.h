// The platform's files and standard streams as korvel-calc uses them, so that the shell's
// logic (options, messages, the plant-list run: cli/main.cpp, cli/batch.cpp) is one source
// for every system. cli/io_posix.cpp implements it with POSIX calls, cli/io_windows.cpp with
// Win32 ones.
//
// Files are descriptors (POSIX file descriptors, or the C runtime's on Windows, each holding
// a Win32 handle); names and arguments are UTF-8. A failure returns -1 (or false) and leaves
// its cause in errno, as POSIX calls do: the Windows file maps the system's error codes to
// errno's, so that every platform says "No such file or directory" alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::cli::io {

constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

// Readies the standard streams (a write to a closed pipe ends the program as a broken pipe
// ends a filter; a stream the parent left closed is taken so that no file gets its number;
// binary streams) and returns the arguments after the program's name in UTF-8. False when a
// standard stream cannot be made safe.
struct Start {
    std::vector<std::string> arguments;
    bool standardInputClosed = false;  // the parent gave no standard input
};
bool StartProgram(int argc, char** argv, Start& start);

// An existing file opened for reading.
int OpenForReading(const std::string& path);
// Up to `size` bytes (again after a signal): their number, 0 at the end, -1 on a failure.
std::ptrdiff_t Read(int fd, char* buffer, std::size_t size);
// Back to the start of a file; false on a failure.
bool Rewind(int fd);
// To `offset` from the start of a file; false on a failure.
bool Seek(int fd, std::uint64_t offset);
// The size of a file on a disk; false for a pipe, a terminal or a failure.
bool SizeOf(int fd, std::uint64_t& size);
// The errno of a failed close, or 0.
int Close(int fd);

// The bytes of `from` from where it stands to `to`, copied by the system itself: the number
// of bytes sent, 0 at the end of `from`, -1 on a failure, with errno EINVAL or ENOSYS when
// the system cannot copy between these two (the caller then copies through a buffer).
std::ptrdiff_t Send(int to, int from);

// The user's folder of temporary files, and a new file in it that only this process reaches
// and that is gone however the program ends.
std::string TemporaryFolder();
int OpenSpool(const std::string& folder);

// Where -o puts the output. A FIFO, a device or standard output takes the bytes straight;
// any other name is a regular file (symbolic links followed to the file they name) that a
// new file in its folder replaces once complete, with the old file's owner and permissions,
// or a new file with the permissions the user's umask gives.
struct OutputFile {
    int fd = -1;            // where the bytes go
    bool straight = false;  // into the file itself: nothing to put in place
    bool own = false;       // fd was opened here (standard output is not)
    std::string target;     // the file replaced: the name given, links followed
    std::string name;       // the new file's name while it has one; empty when unnamed
};

// Opens what `path` names for the output: an empty text, or why it cannot be written to
// (for a message after "path: "). A regular file with other names (hard links) is refused,
// since replacing it would part it from them.
std::string OpenOutput(const std::string& path, OutputFile& file);

// Puts the new file in the place of its target once every byte is on the disk, and closes
// it: 0, or the errno of the failure, with `placing` false when the bytes could not be
// written and true when the new file could not take its place.
struct Committed {
    int error = 0;
    bool placing = false;
};
Committed Commit(OutputFile& file);

// Closes the output's descriptor (when its own), and removes the new file when it was not
// put in place.
void Discard(OutputFile& file);

// Whether two descriptors reach the same file on a disk, and whether it is empty.
bool SameFile(int a, int b, bool& empty);

// Whether the program has a console of its own: started from Explorer (a double-click, or a
// list dropped on it), whose console closes when the program ends. Always false where there
// is no such thing (POSIX).
bool OwnConsole();
// Waits for a key on the console (or a byte of standard input, when it is no console).
void WaitForKey();

}  // namespace korvel::cli::io
