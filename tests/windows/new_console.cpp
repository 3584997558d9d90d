// Starts a program as Explorer does, in a console of its own that no other process shares,
// for tests/windows/calc_exe_test.py: its standard streams are this launcher's (the test's
// pipes), so that the test reads what it says and gives it its key on standard input.
//
//   korvel-new-console [--ctrl-c-when FOLDER] PROGRAM [ARGUMENT...]
//
// With --ctrl-c-when, a Ctrl+C goes to the program's console as soon as a hidden file with
// bytes in it appears in FOLDER (the new file of -o). Exits with the program's status.
#include <windows.h>

#include <string>
#include <string_view>

namespace {

// An argument as CommandLineToArgvW reads it back.
std::wstring Quoted(std::wstring_view argument) {
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        text.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    text.append(backslashes * 2, L'\\');
    return text + L"\"";
}

bool HiddenFileWithBytes(const std::wstring& folder) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder + L"\\.*korvel-calc-*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool any = false;
    do {
        any = any || found.nFileSizeLow > 0 || found.nFileSizeHigh > 0;
    } while (!any && FindNextFileW(search, &found));
    FindClose(search);
    return any;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    int first = 1;
    std::wstring interruptFolder;
    if (argc > 3 && std::wstring_view(argv[1]) == L"--ctrl-c-when") {
        interruptFolder = argv[2];
        first = 3;
    }
    if (first >= argc) {
        return 2;
    }
    std::wstring line;
    for (int i = first; i < argc; ++i) {
        line += (i > first ? L" " : L"") + Quoted(argv[i]);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    for (const HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
        SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NEW_CONSOLE, nullptr,
                        nullptr, &startup, &process)) {
        return 3;
    }
    if (!interruptFolder.empty()) {
        while (WaitForSingleObject(process.hProcess, 10) == WAIT_TIMEOUT) {
            if (HiddenFileWithBytes(interruptFolder)) {
                // Into the program's console, with this launcher deaf to the event; said on
                // standard error, so that the test knows the new file was there.
                const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
                FreeConsole();
                if (AttachConsole(process.dwProcessId) && SetConsoleCtrlHandler(nullptr, TRUE) &&
                    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
                    constexpr std::string_view kSent = "new-console: Ctrl+C sent\n";
                    DWORD written = 0;
                    WriteFile(error, kSent.data(), static_cast<DWORD>(kSent.size()), &written,
                              nullptr);
                }
                break;
            }
        }
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
}
