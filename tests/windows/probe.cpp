// korvel-probe.exe: what a test on Linux cannot read from outside the Korvel window under
// wine, asked of Windows itself: the window's styles, owner, place and client size,
// where the focus is, the fields' texts and lists, whether the logo shows, the panel's lines
// (the panel's window text), which control holds which field; and the program file's version
// record, icon images and manifest. Prints key=value lines in UTF-8. It also acts on a field
// as a user does, for the table of cases: keys typed, a paste, Enter or Esc, a click.
//
// Usage: korvel-probe window
//        korvel-probe file PATH
//        korvel-probe type|paste CONTROL HEX TIMES [HEX TIMES...]   (the text: UTF-8 pieces
//                                                                  in hex, each repeated)
//        korvel-probe key CONTROL enter|escape
//        korvel-probe clear CONTROL...
//        korvel-probe click CONTROL
//        korvel-probe clipboard
//        korvel-probe SHEET.html        (as the program that opens a calculation sheet)
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "calc/fields.h"
#include "form/control_table.h"
#include "win/text.h"

namespace {

using korvel::form::ControlKind;
using korvel::form::kControls;
using korvel::win::Narrow;

constexpr int kFirstControlId = 100;  // as korvel.exe numbers its controls: 100 + row

void Print(std::string_view key, std::string_view value) {
    std::printf("%.*s=%.*s\n", static_cast<int>(key.size()), key.data(),
                static_cast<int>(value.size()), value.data());
}

void Print(std::string_view key, long long value) {
    Print(key, std::to_string(value));
}

// WM_GETTEXT and the like go to another process's window through SendMessage, which
// carries the text across; GetWindowText would give only the caption Windows keeps.
std::wstring TextOf(HWND control) {
    wchar_t buffer[512] = {};
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(control, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buffer),
                        SMTO_ABORTIFHUNG, 5000, &ignored);
    return buffer;
}

std::string NameOf(HWND form, HWND window) {
    for (; window != nullptr && window != form; window = GetParent(window)) {
        const int index = GetDlgCtrlID(window) - kFirstControlId;
        if (index >= 0 && static_cast<std::size_t>(index) < kControls.size()) {
            return std::string(kControls[static_cast<std::size_t>(index)].name);
        }
    }
    return window == form ? "Form1" : "none";
}

HWND ControlOf(HWND form, std::size_t row) {
    const int id = kFirstControlId + static_cast<int>(row);
    HWND control = GetDlgItem(form, id);
    if (control == nullptr) {  // a child of the panel
        for (std::size_t i = 0; i < kControls.size() && control == nullptr; ++i) {
            if (kControls[i].kind == ControlKind::PictureBox) {
                HWND parent = GetDlgItem(form, kFirstControlId + static_cast<int>(i));
                control = parent == nullptr ? nullptr : GetDlgItem(parent, id);
            }
        }
    }
    return control;
}

int ProbeWindow() {
    HWND form = FindWindowW(L"KorvelForm1", L"Korvel");
    if (form == nullptr) {
        std::fputs("korvel-probe: no Korvel window\n", stderr);
        return 1;
    }
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(form, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(form, GWL_EXSTYLE));
    Print("style.caption", (style & WS_CAPTION) == WS_CAPTION);
    Print("style.sysmenu", (style & WS_SYSMENU) != 0);
    Print("style.minimizebox", (style & WS_MINIMIZEBOX) != 0);
    Print("style.maximizebox", (style & WS_MAXIMIZEBOX) != 0);
    Print("style.thickframe", (style & WS_THICKFRAME) != 0);
    Print("exstyle.dlgmodalframe", (exStyle & WS_EX_DLGMODALFRAME) != 0);
    Print("exstyle.appwindow", (exStyle & WS_EX_APPWINDOW) != 0);
    Print("owner", GetWindow(form, GW_OWNER) != nullptr);
    RECT client{};
    GetClientRect(form, &client);
    Print("client", std::to_string(client.right) + "x" + std::to_string(client.bottom));
    RECT outer{};
    GetWindowRect(form, &outer);
    Print("window", std::to_string(outer.left) + "," + std::to_string(outer.top) + "," +
                        std::to_string(outer.right - outer.left) + "x" +
                        std::to_string(outer.bottom - outer.top));
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    GetGUIThreadInfo(GetWindowThreadProcessId(form, nullptr), &thread);
    Print("focus", NameOf(form, thread.hwndFocus));

    for (std::size_t i = 0; i < kControls.size(); ++i) {
        const auto& row = kControls[i];
        HWND control = ControlOf(form, i);
        const std::string name(row.name);
        if (control == nullptr) {
            Print("missing", name);
            continue;
        }
        if (row.kind == ControlKind::TextBox || row.kind == ControlKind::ComboBox) {
            Print("text." + name, Narrow(TextOf(control)));
        }
        if (row.kind == ControlKind::ComboBox) {
            std::string items;
            const auto count = SendMessageW(control, CB_GETCOUNT, 0, 0);
            for (LRESULT item = 0; item < count; ++item) {
                wchar_t buffer[64] = {};
                SendMessageW(control, CB_GETLBTEXT, static_cast<WPARAM>(item),
                             reinterpret_cast<LPARAM>(buffer));
                if (item > 0) {
                    items += '|';
                }
                items += Narrow(buffer);
            }
            Print("items." + name, items);
            Print("selected." + name, SendMessageW(control, CB_GETCURSEL, 0, 0));
        }
        if (row.kind == ControlKind::PictureBox) {
            Print("visible." + name, IsWindowVisible(control) != FALSE);
            // The panel's window text is the lines it shows, one a line.
            const std::string lines = Narrow(TextOf(control));
            std::size_t number = 0;
            for (std::size_t at = 0; !lines.empty() && at <= lines.size(); ++number) {
                const std::size_t end = std::min(lines.find('\n', at), lines.size());
                Print("line." + name + "." + std::to_string(number), lines.substr(at, end - at));
                at = end + 1;
            }
        }
        if (row.kind == ControlKind::Label || row.kind == ControlKind::CommandButton) {
            Print("caption." + name, Narrow(TextOf(control)));
        }
    }
    for (const korvel::FieldRecord& field : korvel::kFields) {
        Print("field." + std::string(field.name), korvel::form::ControlFeeding(field.field).name);
    }
    Print("role.calculate",
          korvel::form::ControlWithRole(korvel::form::ControlRole::Calculate).name);
    Print("role.panel", korvel::form::ControlWithRole(korvel::form::ControlRole::Panel).name);
    return 0;
}

std::wstring VersionString(const std::vector<char>& data, const wchar_t* name) {
    std::wstring path = L"\\StringFileInfo\\080404B0\\";
    path += name;
    void* value = nullptr;
    UINT length = 0;
    if (VerQueryValueW(data.data(), path.c_str(), &value, &length) == FALSE || length == 0) {
        return L"";
    }
    return static_cast<const wchar_t*>(value);
}

int ProbeFile(const wchar_t* path) {
    DWORD ignored = 0;
    std::vector<char> data(GetFileVersionInfoSizeW(path, &ignored));
    if (data.empty() ||
        GetFileVersionInfoW(path, 0, static_cast<DWORD>(data.size()), data.data()) == FALSE) {
        std::fputs("korvel-probe: no version record\n", stderr);
        return 1;
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length);
    if (fixed != nullptr) {
        Print("fileversion.fixed", std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                       std::to_string(LOWORD(fixed->dwFileVersionMS)));
    }
    WORD* translation = nullptr;
    VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                   reinterpret_cast<void**>(&translation), &length);
    if (translation != nullptr && length >= 4) {
        char text[16];
        std::snprintf(text, sizeof text, "%04x,%u", translation[0], translation[1]);
        Print("translation", text);
    }
    for (const wchar_t* name : {L"FileVersion", L"ProductVersion", L"ProductName", L"InternalName",
                                L"OriginalFilename"}) {
        Print(Narrow(name), Narrow(VersionString(data, name)));
    }

    HMODULE module =
        LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) {
        return 1;
    }
    // The first icon group is the program file's icon.
    LPWSTR first = nullptr;
    EnumResourceNamesW(
        module, MAKEINTRESOURCEW(14),  // RT_GROUP_ICON
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) -> BOOL {
            *reinterpret_cast<LPWSTR*>(found) = name;
            return FALSE;
        },
        reinterpret_cast<LONG_PTR>(&first));
    if (HRSRC group =
            first == nullptr ? nullptr : FindResourceW(module, first, MAKEINTRESOURCEW(14))) {
        const auto* bytes =
            static_cast<const unsigned char*>(LockResource(LoadResource(module, group)));
        const int count = bytes[4] | (bytes[5] << 8);
        std::string images;
        for (int i = 0; i < count; ++i) {
            const unsigned char* entry = bytes + 6 + 14 * i;
            if (i > 0) {
                images += ',';
            }
            images += std::to_string(entry[0]);
            images += 'x';
            images += std::to_string(entry[1]);
            images += 'x';
            images += std::to_string(entry[6] | (entry[7] << 8));
        }
        Print("icon", images);
    }
    if (HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        const std::string_view text(
            static_cast<const char*>(LockResource(LoadResource(module, manifest))),
            SizeofResource(module, manifest));
        Print("manifest.permonitorv2", text.find("PerMonitorV2") != std::string_view::npos);
        Print("manifest.commoncontrols6",
              text.find("Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"") !=
                  std::string_view::npos);
    }
    FreeLibrary(module);
    return 0;
}

}  // namespace

// The text of HEX TIMES pairs: UTF-8 pieces written in hex, each repeated TIMES times.
std::wstring TextOfPieces(int count, wchar_t** pieces) {
    std::string utf8;
    for (int i = 0; i + 1 < count; i += 2) {
        std::string piece;
        for (const wchar_t* digit = pieces[i]; digit[0] != 0 && digit[1] != 0; digit += 2) {
            piece += static_cast<char>(std::wcstoul(std::wstring(digit, 2).c_str(), nullptr, 16));
        }
        for (unsigned long times = std::wcstoul(pieces[i + 1], nullptr, 10); times > 0; --times) {
            utf8 += piece;
        }
    }
    return korvel::win::Widen(utf8);
}

// The edit control a user types into: a text box, or a combo box's edit field.
HWND EditOf(HWND form, std::wstring_view name) {
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (korvel::win::Widen(kControls[i].name) == name) {
            HWND control = ControlOf(form, i);
            if (kControls[i].kind == ControlKind::ComboBox) {
                return FindWindowExW(control, nullptr, L"Edit", nullptr);
            }
            return control;
        }
    }
    return nullptr;
}

// Opens the clipboard, waiting for it a while: wine hands the last clipboard over to X for a
// moment after each paste. False, with a message, when it stays taken.
bool OpenClipboardWaiting() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (OpenClipboard(nullptr) != FALSE) {
            return true;
        }
        Sleep(50);
    }
    std::fputs("korvel-probe: the clipboard is taken\n", stderr);
    return false;
}

int Act(std::wstring_view what, int argc, wchar_t** argv) {
    HWND form = FindWindowW(L"KorvelForm1", L"Korvel");
    HWND control = form == nullptr ? nullptr : EditOf(form, argv[2]);
    if (control == nullptr) {
        std::fputs("korvel-probe: no such control in a Korvel window\n", stderr);
        return 1;
    }
    DWORD_PTR ignored = 0;
    const auto send = [&](UINT message, WPARAM wParam, LPARAM lParam) {
        SendMessageTimeoutW(control, message, wParam, lParam, SMTO_ABORTIFHUNG, 20000, &ignored);
    };
    if (what == L"click") {
        send(BM_CLICK, 0, 0);
        return 0;
    }
    if (what == L"clear") {
        send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
        return 0;
    }
    // What is typed or pasted goes in at the end of the field's text.
    const auto end = static_cast<WPARAM>(GetWindowTextLengthW(control));
    send(EM_SETSEL, end, static_cast<LPARAM>(end));
    if (what == L"key") {
        // Through the window's message loop, as a key from the keyboard comes.
        const bool enter = std::wstring_view(argv[3]) == L"enter";
        SetForegroundWindow(form);
        PostMessageW(control, WM_KEYDOWN, enter ? VK_RETURN : VK_ESCAPE, 1);
        PostMessageW(control, WM_CHAR, enter ? L'\r' : 0x1B, 1);
        PostMessageW(control, WM_KEYUP, enter ? VK_RETURN : VK_ESCAPE, 0xC0000001);
        return 0;
    }
    const std::wstring text = TextOfPieces(argc - 3, argv + 3);
    if (what == L"type") {
        for (const wchar_t unit : text) {
            send(WM_CHAR, unit, 1);
        }
        return 0;
    }
    if (!OpenClipboardWaiting()) {
        return 1;
    }
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (memory != nullptr) {
        auto* units = static_cast<wchar_t*>(GlobalLock(memory));
        std::copy(text.c_str(), text.c_str() + text.size() + 1, units);
        GlobalUnlock(memory);
        SetClipboardData(CF_UNICODETEXT, memory);
    }
    CloseClipboard();
    send(WM_PASTE, 0, 0);
    return 0;
}

// The clipboard's Unicode text, as UTF-8 in hex (its line ends kept).
int ProbeClipboard() {
    if (!OpenClipboardWaiting()) {
        return 1;
    }
    std::wstring text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* units = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = units;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    std::string hex;
    for (const char byte : Narrow(text)) {
        std::array<char, 3> two{};
        std::snprintf(two.data(), two.size(), "%02x", static_cast<unsigned char>(byte));
        hex += two.data();
    }
    Print("clipboard", hex);
    return 0;
}

// As the program korvel.exe opens a calculation sheet with (KORVEL_SHEET_OPENER): the
// sheet's path is added to the file opened-sheets.txt beside the probe, as UTF-8, a line each.
int RecordOpened(const wchar_t* sheet) {
    std::array<wchar_t, MAX_PATH + 1> self{};
    const DWORD length = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    std::wstring record(self.data(), length);
    record = record.substr(0, record.find_last_of(L"\\/") + 1) + L"opened-sheets.txt";
    FILE* out = _wfopen(record.c_str(), L"ab");
    if (out == nullptr) {
        return 1;
    }
    const std::string line = Narrow(sheet) + "\n";
    std::fwrite(line.data(), 1, line.size(), out);
    return std::fclose(out) == 0 ? 0 : 1;
}

int wmain(int argc, wchar_t** argv) {
    const std::wstring_view what = argc > 1 ? argv[1] : L"";
    if (what == L"clipboard" && argc == 2) {
        return ProbeClipboard();
    }
    if (argc == 2 && what.ends_with(L".html")) {
        return RecordOpened(argv[1]);
    }
    if ((what == L"type" || what == L"paste") && argc >= 5 && argc % 2 == 1) {
        return Act(what, argc, argv);
    }
    if (what == L"click" && argc == 3) {
        return Act(what, argc, argv);
    }
    if (what == L"clear" && argc >= 3) {
        int status = 0;
        for (int i = 2; i < argc && status == 0; ++i) {
            wchar_t* one[] = {argv[0], argv[1], argv[i]};
            status = Act(what, 3, one);
        }
        return status;
    }
    if (what == L"key" && argc == 4) {
        return Act(what, argc, argv);
    }
    if (what == L"window" && argc == 2) {
        return ProbeWindow();
    }
    if (what == L"file" && argc == 3) {
        return ProbeFile(argv[2]);
    }
    std::fputs(
        "usage: korvel-probe window | file PATH | type|paste CONTROL HEX TIMES... | "
        "key CONTROL enter|escape | clear CONTROL... | click CONTROL\n",
        stderr);
    return 2;
}
