/*
 * Builds the result panel's context menu from form::kPanelMenu and runs the chosen command; Ctrl+C
 * anywhere in the window but an edit field runs the copy as well. Every call gets a PanelMenuState
 * and only reads it, greying each item whose data is absent. CopyResult puts form::CopiedText on
 * the clipboard as UTF-16 text. OpenSheet writes form::SheetOfClick to a new HTML file in the
 * temporary folder and opens it, either with the program named by KORVEL_SHEET_OPENER or with the
 * file's own association.
 */
#include "win/panel_menu.h"

#include <shellapi.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "form/panel_menu.h"
#include "win/text.h"

namespace korvel::win {
namespace {

// Menu item identifiers: 1 + the item's place in form::kPanelMenu (0 is "none chosen").
constexpr UINT kFirstItem = 1;

// An item is enabled only when the state holds what its command needs: an outcome to copy, or the
// click's texts for the sheet.
bool Available(const PanelMenuState& state, form::PanelCommand command) {
    switch (command) {
        case form::PanelCommand::CopyResult:
            return state.outcome.has_value();
        case form::PanelCommand::Sheet:
            return state.texts.has_value();
    }
    // Reached only for a command value outside the enumerators handled above.
    return false;
}

// The user's date today, as the sheet prints it.
std::string Today() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    std::array<char, 16> text{};
    // Year, month and day zero-padded and joined by hyphens: ten characters plus the terminator,
    // well within the 16.
    std::snprintf(text.data(), text.size(), "%04u-%02u-%02u", now.wYear, now.wMonth, now.wDay);
    return text.data();
}

}  // namespace

void ShowPanelMenu(HWND window, HWND panel, const PanelMenuState& state, POINT screen) {
    // (-1, -1) is what WM_CONTEXTMENU carries when the menu is asked for from the keyboard; the
    // menu then opens 8 pixels inside the panel's top-left corner.
    if (screen.x == -1 && screen.y == -1) {
        RECT box{};
        GetWindowRect(panel, &box);
        screen = {box.left + 8, box.top + 8};
    }
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < form::kPanelMenu.size(); ++i) {
        const form::PanelMenuItem& item = form::kPanelMenu[i];
        std::wstring text = Widen(item.text);
        // The shortcut goes after a tab, which the menu shows right-aligned in its own column.
        if (!item.shortcut.empty()) {
            text += L"\t" + Widen(item.shortcut);
        }
        const UINT flags =
            static_cast<UINT>(MF_STRING) |
            static_cast<UINT>(Available(state, item.command) ? MF_ENABLED : MF_GRAYED);
        AppendMenuW(menu, flags, kFirstItem + i, text.c_str());
    }
    // TPM_RETURNCMD makes TrackPopupMenu return the chosen identifier (0 when dismissed) instead
    // of posting WM_COMMAND, so the command runs here, after the menu is destroyed.
    const UINT chosen =
        static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                         screen.x, screen.y, 0, window, nullptr));
    DestroyMenu(menu);
    // Checking chosen >= 1 first keeps the unsigned subtraction from wrapping; 0 and any
    // identifier past the table are ignored.
    if (chosen < kFirstItem || chosen - kFirstItem >= form::kPanelMenu.size()) {
        return;
    }
    switch (form::kPanelMenu[chosen - kFirstItem].command) {
        case form::PanelCommand::CopyResult:
            CopyResult(window, state);
            break;
        case form::PanelCommand::Sheet:
            OpenSheet(window, state);
            break;
    }
}

bool HandlePanelKey(HWND window, const PanelMenuState& state, const MSG& message) {
    // The high bit of GetKeyState means the key is down: Ctrl must be held and Alt not, and the
    // key must come to the window or one of its descendants.
    if (message.message != WM_KEYDOWN || message.wParam != 'C' ||
        (GetKeyState(VK_CONTROL) & 0x8000) == 0 || (GetKeyState(VK_MENU) & 0x8000) != 0 ||
        (message.hwnd != window && !IsChild(window, message.hwnd))) {
        return false;
    }
    // A longer class name is cut to 15 characters, so it can never compare equal to "Edit".
    std::array<wchar_t, 16> kind{};
    GetClassNameW(message.hwnd, kind.data(), static_cast<int>(kind.size()));
    if (std::wstring_view(kind.data()) == L"Edit") {
        return false;  // a field copies its own selection
    }
    CopyResult(window, state);
    return true;
}

bool CopyResult(HWND window, const PanelMenuState& state) {
    if (!state.outcome) {
        return false;
    }
    std::wstring text;
    // Each LF gets a CR before it, so "a\nb" goes to the clipboard as "a\r\nb".
    for (const wchar_t c : Widen(form::CopiedText(*state.outcome))) {
        if (c == L'\n') {
            text += L'\r';
        }
        text += c;
    }
    // One more character for the terminating null that c_str supplies, so the memcpy copies it
    // too.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr) {
        return false;
    }
    void* place = GlobalLock(memory);
    if (place == nullptr) {
        GlobalFree(memory);
        return false;
    }
    std::memcpy(place, text.c_str(), bytes);
    GlobalUnlock(memory);
    if (!OpenClipboard(window)) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    const bool set = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    if (!set) {
        GlobalFree(memory);  // still ours: the clipboard took it only on success
    }
    return set;
}

bool OpenSheet(HWND window, const PanelMenuState& state) {
    if (!state.texts) {
        return false;
    }
    const std::string sheet = form::SheetOfClick(*state.texts, Today());
    std::array<wchar_t, MAX_PATH + 1> folder{};
    const DWORD length = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
    // A result larger than the buffer is the size it would have needed, so the path did not fit.
    if (length == 0 || length > folder.size()) {
        return false;
    }
    // A name of its own each time: the browser may still hold the one before open.
    const std::wstring path = std::wstring(folder.data()) + Widen(form::kSheetFilePrefix) +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetTickCount64()) + L".html";
    // CREATE_NEW fails rather than overwrite a file already at that name.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const bool whole =
        WriteFile(file, sheet.data(), static_cast<DWORD>(sheet.size()), &written, nullptr) != 0 &&
        written == sheet.size();
    CloseHandle(file);
    if (!whole) {
        DeleteFileW(path.c_str());
        return false;
    }
    std::array<wchar_t, MAX_PATH + 1> opener{};
    // 0 means the variable is unset; a value at least the buffer's size means it did not fit.
    // Either case opens the file through its association instead.
    const DWORD named = GetEnvironmentVariableW(L"KORVEL_SHEET_OPENER", opener.data(),
                                                static_cast<DWORD>(opener.size()));
    const std::wstring quoted = L"\"" + path + L"\"";
    const HINSTANCE started =
        named > 0 && named < opener.size()
            ? ShellExecuteW(window, L"open", opener.data(), quoted.c_str(), nullptr, SW_SHOWNORMAL)
            : ShellExecuteW(window, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecuteW reports success with a value greater than 32.
    return reinterpret_cast<INT_PTR>(started) > 32;
}

}  // namespace korvel::win
