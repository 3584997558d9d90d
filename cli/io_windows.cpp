// cli/io.h with Win32 calls: arguments and file names in UTF-16, binary standard streams,
// a temporary file that deletes itself, a closed pipe ending the program as it ends a filter
// on Linux. Descriptors are the C runtime's, each holding
// a handle; the bytes go through ReadFile and WriteFile, whose errors say more than the C
// runtime's ("Invalid argument" for a closed pipe).
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "cli/batch.h"
#include "cli/io.h"
#include "platform/windows/utf16.h"

namespace korvel::cli {
namespace {

using platform::Narrow;
using platform::Widen;

// The status of a program that wrote to a pipe whose reader had gone: what a POSIX shell
// reports for the Linux tool, ended there by SIGPIPE (128 + 13).
constexpr UINT kBrokenPipeStatus = 141;

// Windows' error codes as errno's, so that messages read as on Linux.
struct ErrorRecord {
    DWORD system;
    int error;
};
constexpr std::array kErrors{
    ErrorRecord{ERROR_FILE_NOT_FOUND, ENOENT},
    ErrorRecord{ERROR_PATH_NOT_FOUND, ENOENT},
    ErrorRecord{ERROR_INVALID_NAME, ENOENT},
    ErrorRecord{ERROR_INVALID_DRIVE, ENOENT},
    ErrorRecord{ERROR_BAD_NETPATH, ENOENT},
    ErrorRecord{ERROR_ACCESS_DENIED, EACCES},
    ErrorRecord{ERROR_SHARING_VIOLATION, EACCES},
    ErrorRecord{ERROR_LOCK_VIOLATION, EACCES},
    ErrorRecord{ERROR_WRITE_PROTECT, EROFS},
    ErrorRecord{ERROR_DISK_FULL, ENOSPC},
    ErrorRecord{ERROR_HANDLE_DISK_FULL, ENOSPC},
    ErrorRecord{ERROR_FILE_EXISTS, EEXIST},
    ErrorRecord{ERROR_ALREADY_EXISTS, EEXIST},
    ErrorRecord{ERROR_BROKEN_PIPE, EPIPE},
    ErrorRecord{ERROR_NO_DATA, EPIPE},
    ErrorRecord{ERROR_PIPE_NOT_CONNECTED, EPIPE},
    ErrorRecord{ERROR_INVALID_HANDLE, EBADF},
    ErrorRecord{ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    ErrorRecord{ERROR_OUTOFMEMORY, ENOMEM},
    ErrorRecord{ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    ErrorRecord{ERROR_DIRECTORY, ENOTDIR},
};
static_assert(kErrors.size() == 21);
static_assert(kErrors[0].system == ERROR_FILE_NOT_FOUND && kErrors[0].error == ENOENT);

int ErrnoOf(DWORD code) {
    for (const ErrorRecord& record : kErrors) {
        if (record.system == code) {
            return record.error;
        }
    }
    return EIO;
}

// Sets errno from the last Win32 error; -1.
int Failed() {
    errno = ErrnoOf(GetLastError());
    return -1;
}

HANDLE HandleOf(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

bool Valid(HANDLE handle) {
    // The C runtime gives -2 for a standard stream that has no handle.
    return handle != INVALID_HANDLE_VALUE && handle != reinterpret_cast<HANDLE>(-2) &&
           handle != nullptr;
}

// A handle as a descriptor of the C runtime, which closes it with the descriptor.
int Adopt(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE) {
        return Failed();
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

// Six letters or digits for a new file's name.
std::wstring Unique() {
    static std::minstd_rand generator(std::random_device{}() ^ GetCurrentProcessId());
    constexpr std::wstring_view kLetters = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::wstring text;
    for (int i = 0; i < 6; ++i) {
        text += kLetters[generator() % kLetters.size()];
    }
    return text;
}

// A new file `stem` + six characters, made with `flags`, and its name.
int CreateNew(const std::wstring& stem, DWORD share, DWORD flags, std::wstring& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = stem + Unique();
        const HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, share,
                                          nullptr, CREATE_NEW, flags, nullptr);
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) {
            return Adopt(handle);
        }
    }
    return Failed();
}

// The length of the part of `text` that holds whole UTF-8 characters only: a character cut
// off at its end waits for the rest of its bytes.
std::size_t WholeCharacters(std::string_view text) {
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80) {
            continue;
        }
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? text.size() - back : text.size();
    }
    return text.size();
}

bool IsSeparator(wchar_t c) {
    return c == L'/' || c == L'\\' || c == L':';
}

}  // namespace

int WriteAll(int fd, std::string_view bytes) {
    const HANDLE handle = HandleOf(fd);
    if (!Valid(handle)) {
        return EBADF;
    }
    // A console takes UTF-16, shown as it is whatever its code page; the list comes in
    // blocks, so a character cut off at the end of one is written with the next.
    if (DWORD mode = 0; GetConsoleMode(handle, &mode)) {
        static std::map<int, std::string> cutOff;
        std::string joined = std::exchange(cutOff[fd], std::string()) + std::string(bytes);
        const std::size_t whole = WholeCharacters(joined);
        cutOff[fd] = joined.substr(whole);
        joined.resize(whole);
        bytes = joined;
        const std::wstring text = Widen(bytes);
        std::wstring_view rest = text;
        while (!rest.empty()) {
            DWORD written = 0;
            const auto chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 1 << 14));
            if (!WriteConsoleW(handle, rest.data(), chunk, &written, nullptr) || written == 0) {
                return ErrnoOf(GetLastError());
            }
            rest.remove_prefix(written);
        }
        return 0;
    }
    while (!bytes.empty()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 30));
        if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr)) {
            const DWORD error = GetLastError();
            if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE ||
                error == ERROR_PIPE_NOT_CONNECTED) {
                // The reader has gone (wine says so with the last): the end a filter meets
                // on Linux, quietly.
                ExitProcess(kBrokenPipeStatus);
            }
            return ErrnoOf(error);
        }
        if (written == 0) {
            return EIO;
        }
        bytes.remove_prefix(written);
    }
    return 0;
}

namespace io {

bool StartProgram(int, char**, Start& start) {
    // A standard stream the parent gave no handle for stays taken, by the null device opened
    // for reading only, so that no file this program opens gets its number. All three carry
    // bytes as they are: no CR added before a line feed, ^Z no end of the input.
    for (int fd = kStandardInput; fd <= kStandardError; ++fd) {
        if (!Valid(HandleOf(fd))) {
            start.standardInputClosed = start.standardInputClosed || fd == kStandardInput;
            const int null = _open("NUL", _O_RDONLY | _O_BINARY);
            if (null < 0 || (null != fd && (_dup2(null, fd) != 0 || _close(null) != 0))) {
                return false;
            }
        }
        _setmode(fd, _O_BINARY);
    }
    // The arguments as typed, in UTF-16: the C runtime's would be in the ANSI code page,
    // which has no 设备清单 on most systems.
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr) {
        return false;
    }
    for (int i = 1; i < count; ++i) {
        start.arguments.push_back(Narrow(arguments[i]));
    }
    LocalFree(arguments);
    return true;
}

int OpenForReading(const std::string& path) {
    const std::wstring name = Widen(path);
    const HANDLE handle = CreateFileW(
        name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
        // A folder, which Linux opens and then refuses to read.
        const DWORD attributes = GetFileAttributesW(name.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            errno = EISDIR;
            return -1;
        }
        SetLastError(ERROR_ACCESS_DENIED);
    }
    return Adopt(handle);
}

std::ptrdiff_t Read(int fd, char* buffer, std::size_t size) {
    DWORD got = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 30));
    if (!ReadFile(HandleOf(fd), buffer, chunk, &got, nullptr)) {
        const DWORD error = GetLastError();
        // A pipe whose writer has closed it: the end of the input.
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
            return 0;
        }
        errno = ErrnoOf(error);
        return -1;
    }
    return static_cast<std::ptrdiff_t>(got);
}

bool Rewind(int fd) {
    if (!SetFilePointerEx(HandleOf(fd), LARGE_INTEGER{}, nullptr, FILE_BEGIN)) {
        Failed();
        return false;
    }
    return true;
}

bool Seek(int fd, std::uint64_t offset) {
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(HandleOf(fd), position, nullptr, FILE_BEGIN)) {
        Failed();
        return false;
    }
    return true;
}

bool SizeOf(int fd, std::uint64_t& size) {
    const HANDLE handle = HandleOf(fd);
    LARGE_INTEGER bytes{};
    if (!Valid(handle) || GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &bytes)) {
        return false;
    }
    size = static_cast<std::uint64_t>(bytes.QuadPart);
    return true;
}

int Close(int fd) {
    return _close(fd) != 0 ? errno : 0;
}

std::ptrdiff_t Send(int, int) {
    errno = ENOSYS;  // no copy between two handles by the system: through a buffer
    return -1;
}

// GetTempPathW (TMP, TEMP, USERPROFILE, else the Windows folder), without its last
// backslash.
std::string TemporaryFolder() {
    std::array<wchar_t, MAX_PATH + 2> folder{};
    DWORD length = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
    if (length == 0 || length >= folder.size()) {
        return ".";
    }
    if (length > 3 && folder[length - 1] == L'\\') {
        --length;
    }
    return Narrow(std::wstring_view(folder.data(), length));
}

// Opened by this handle alone and deleted by Windows when it closes, however the program
// ends.
int OpenSpool(const std::string& folder) {
    std::wstring stem = Widen(folder);
    if (!stem.empty() && !IsSeparator(stem.back())) {
        stem += L'\\';
    }
    std::wstring name;
    return CreateNew(stem + L"korvel-calc-", 0,
                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, name);
}

namespace {

// The new file of -o while it has not taken its target's place, which a console's Ctrl+C,
// Ctrl+Break or close deletes before the program ends; the lock keeps the handler and the
// rename apart.
SRWLOCK pendingLock = SRWLOCK_INIT;
std::wstring pendingName;

BOOL WINAPI RemovePendingOnEnd(DWORD) {
    // Held to the end: the program ends once the handlers have run, and the rename must not
    // come between.
    AcquireSRWLockExclusive(&pendingLock);
    if (!pendingName.empty()) {
        DeleteFileW(pendingName.c_str());  // shared for deletion: gone when the program ends
    }
    return FALSE;  // on to the default handler, which ends the program
}

std::string Reason(const char* step, int error) {
    return std::string(step) + ": " + std::strerror(error);
}

}  // namespace

// A FIFO's counterparts (a named pipe, a console, NUL) take the bytes straight; a file on a
// disk is replaced by a new file in the same folder (of the file a symbolic link names), so
// that moving it over the file replaces it in one step.
std::string OpenOutput(const std::string& path, OutputFile& file) {
    file = OutputFile{};
    const std::wstring name = Widen(path);
    const HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    file.target = path;
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        const DWORD attributes = GetFileAttributesW(name.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return Reason("cannot write", EISDIR);
        }
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            return Reason("cannot write", ErrnoOf(error));
        }
    } else if (GetFileType(handle) != FILE_TYPE_DISK) {
        file.fd = Adopt(handle);
        if (file.fd < 0) {
            return Reason("cannot write", errno);
        }
        file.straight = true;
        file.own = true;
        return {};
    } else {
        BY_HANDLE_FILE_INFORMATION information{};
        if (GetFileInformationByHandle(handle, &information) && information.nNumberOfLinks > 1) {
            CloseHandle(handle);
            return "the file has " + std::to_string(information.nNumberOfLinks) +
                   " names (hard links): a new file in its place would part it from the others, "
                   "so it is left as it is; write the output to another file and copy it over "
                   "the list (copy /y writes into the file, which keeps its links)";
        }
        // The file itself, whatever links led to it: a symbolic link (or, under wine, a
        // Unix one) stays, and the file it names is replaced. Where the system cannot say,
        // the name as given.
        std::wstring final(32768, L'\0');
        const DWORD length = GetFinalPathNameByHandleW(
            handle, final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
        if (length > 0 && length < final.size()) {
            final.resize(length);
            file.target = Narrow(final);
        }
        CloseHandle(handle);
    }
    static const bool handling = SetConsoleCtrlHandler(RemovePendingOnEnd, TRUE) != 0;
    (void)handling;
    const std::wstring target = Widen(file.target);
    std::size_t base = target.size();
    while (base > 0 && !IsSeparator(target[base - 1])) {
        --base;
    }
    AcquireSRWLockExclusive(&pendingLock);
    file.fd = CreateNew(target.substr(0, base) + L"." + target.substr(base) + L".korvel-calc-",
                        FILE_SHARE_DELETE, FILE_ATTRIBUTE_NORMAL, pendingName);
    const int error = errno;
    if (file.fd < 0) {
        pendingName.clear();
    } else {
        file.name = Narrow(pendingName);
    }
    ReleaseSRWLockExclusive(&pendingLock);
    if (file.fd < 0) {
        return Reason("cannot create a new file beside it", error);
    }
    return {};
}

// ReplaceFileW keeps the replaced file's owner, permissions (its ACL) and attributes; a file
// that is not there yet is a plain move.
Committed Commit(OutputFile& file) {
    if (!FlushFileBuffers(HandleOf(file.fd))) {
        return {ErrnoOf(GetLastError()), false};
    }
    if (const int error = Close(std::exchange(file.fd, -1)); error != 0) {
        return {error, false};
    }
    const std::wstring from = Widen(file.name);
    const std::wstring to = Widen(file.target);
    AcquireSRWLockExclusive(&pendingLock);
    const bool placed =
        ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                     nullptr) ||
        MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    const DWORD error = GetLastError();
    if (placed) {
        pendingName.clear();
        file.name.clear();
    }
    ReleaseSRWLockExclusive(&pendingLock);
    return placed ? Committed{} : Committed{ErrnoOf(error), true};
}

void Discard(OutputFile& file) {
    if (file.fd >= 0 && (file.own || !file.straight)) {
        Close(file.fd);
    }
    file.fd = -1;
    if (!file.name.empty()) {
        AcquireSRWLockExclusive(&pendingLock);
        DeleteFileW(Widen(file.name).c_str());
        pendingName.clear();
        ReleaseSRWLockExclusive(&pendingLock);
        file.name.clear();
    }
}

// GetConsoleProcessList counts the processes that share the console: this one alone when
// Explorer made the console for it, more (cmd.exe, PowerShell) when it was started from one,
// and none when it has no console (its output sent to pipes).
bool OwnConsole() {
    std::array<DWORD, 2> processes{};
    return GetConsoleProcessList(processes.data(), static_cast<DWORD>(processes.size())) == 1;
}

void WaitForKey() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (DWORD mode = 0; GetConsoleMode(input, &mode)) {
        FlushConsoleInputBuffer(input);
        for (;;) {
            INPUT_RECORD record{};
            DWORD got = 0;
            if (!ReadConsoleInputW(input, &record, 1, &got) || got == 0 ||
                (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown)) {
                return;
            }
        }
    }
    char byte = 0;
    DWORD got = 0;
    ReadFile(input, &byte, 1, &got, nullptr);
}

// The volume's serial number and the file's index, as fstat's device and inode on Linux.
bool SameFile(int a, int b, bool& empty) {
    const HANDLE first = HandleOf(a);
    const HANDLE second = HandleOf(b);
    BY_HANDLE_FILE_INFORMATION one{};
    BY_HANDLE_FILE_INFORMATION other{};
    if (!Valid(first) || !Valid(second) || GetFileType(first) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(first, &one) || !GetFileInformationByHandle(second, &other) ||
        (one.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    empty = one.nFileSizeHigh == 0 && one.nFileSizeLow == 0;
    return one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
           one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
}

}  // namespace io
}  // namespace korvel::cli
