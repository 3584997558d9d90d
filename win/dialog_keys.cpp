/*
 * Gives a plain window the keyboard handling of a dialog box. The message loop calls
 * HandleDialogKey before dispatching each message. It takes the Tab, Enter and Esc messages aimed
 * at the window or any of its children, and lets all other messages pass. Tab goes to MoveFocus,
 * which builds the focus order from the control table's tabIndex and skips windows that are hidden
 * or disabled. FocusControl then selects the text of the field it reaches. RowOf maps any window
 * to its table row, and ControlNamed maps a name back to its window; both expect `controls` to be
 * indexed in kControls order.
 */
#include "win/dialog_keys.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace korvel::win {
namespace {

using form::ControlKind;
using form::ControlRecord;
using form::kControls;

bool TakesFocus(ControlKind kind) {
    return kind != ControlKind::Label && kind != ControlKind::Frame;
}

// The focusable controls in the table's tab order.
std::vector<HWND> TabOrder(const ControlWindows& controls) {
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (TakesFocus(kControls[i].kind)) {
            rows.push_back(i);
        }
    }
    // Ascending tabIndex, so a lower number is reached first by Tab.
    std::sort(rows.begin(), rows.end(), [](std::size_t a, std::size_t b) {
        return kControls[a].tabIndex < kControls[b].tabIndex;
    });
    std::vector<HWND> order;
    for (std::size_t i : rows) {
        order.push_back(controls[i]);
    }
    return order;
}

// Tab and Shift+Tab: the next control in the table's tab order that is shown and enabled
// (the logo, once hidden, is left out).
void MoveFocus(const ControlWindows& controls, bool backwards) {
    const std::vector<HWND> order = TabOrder(controls);
    const ControlRecord* current = RowOf(controls, GetFocus());
    std::size_t at = 0;
    if (current != nullptr) {
        // If the focus is on no table control, `at` stays 0. If it is on a window that is not in
        // `order`, find yields end and `at` equals count; the modulo below still wraps either
        // case.
        at = static_cast<std::size_t>(
            std::find(order.begin(), order.end(), ControlNamed(controls, current->name)) -
            order.begin());
    }
    const std::size_t count = order.size();
    for (std::size_t step = 1; step <= count; ++step) {
        // With count 5 and at 0, going backwards, step 1 gives (0+5-1)%5 = 4. Step 5 gives
        // (0+5-0)%5 = 0, the current control itself, which is tried last. If no control qualifies,
        // the focus stays where it was.
        const std::size_t next =
            backwards ? (at + count - step % count) % count : (at + step) % count;
        if (IsWindowVisible(order[next]) && IsWindowEnabled(order[next])) {
            FocusControl(order[next]);
            return;
        }
    }
}

bool IsDroppedCombo(const ControlWindows& controls, HWND focus) {
    const ControlRecord* row = RowOf(controls, focus);
    return row != nullptr && row->kind == ControlKind::ComboBox &&
           SendMessageW(ControlNamed(controls, row->name), CB_GETDROPPEDSTATE, 0, 0) != 0;
}

bool Held(int key) {
    // The high bit of GetKeyState is set while the key is down, as of the message being handled.
    return (GetKeyState(key) & 0x8000) != 0;
}

}  // namespace

const ControlRecord* RowOf(const ControlWindows& controls, HWND window) {
    // Walks up through the parents, so the edit field inside a combo box resolves to the combo
    // box's row.
    for (; window != nullptr; window = GetParent(window)) {
        for (std::size_t i = 0; i < kControls.size(); ++i) {
            if (controls[i] == window) {
                return &kControls[i];
            }
        }
    }
    return nullptr;
}

HWND ControlNamed(const ControlWindows& controls, std::string_view name) {
    const ControlRecord* row = form::FindControl(name);
    // The row's offset in kControls, found by pointer difference, indexes its window.
    return row == nullptr ? nullptr : controls[static_cast<std::size_t>(row - kControls.data())];
}

void FocusControl(HWND control) {
    SetFocus(control);
    // As the dialog keys of Windows do: a field reached by Tab has its text selected.
    wchar_t kind[16] = {};
    // A class name longer than 15 characters is cut short, and so it matches neither name below.
    GetClassNameW(control, kind, 16);
    if (std::wstring_view(kind) == L"Edit") {
        SendMessageW(control, EM_SETSEL, 0, -1);
    } else if (std::wstring_view(kind) == L"ComboBox") {
        // Start 0 and end -1 select the whole text of the combo box's edit field.
        SendMessageW(control, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    }
}

bool HandleDialogKey(HWND window, const ControlWindows* controls, const MSG& message) {
    // Once `controls` is null, while the window is being destroyed, every key is left to normal
    // dispatch.
    if (controls == nullptr || (message.hwnd != window && !IsChild(window, message.hwnd))) {
        return false;
    }
    const bool keyDown = message.message == WM_KEYDOWN;
    const bool character = message.message == WM_CHAR;
    if (!keyDown && !character) {
        return false;
    }
    const WPARAM key = message.wParam;
    HWND focus = GetFocus();
    // The key-down and the WM_CHAR of Tab are both used up, so no field receives a tab character.
    // Only a key-down without Ctrl or Alt moves the focus.
    if ((keyDown && key == VK_TAB) || (character && key == L'\t')) {
        if (keyDown && !Held(VK_CONTROL) && !Held(VK_MENU)) {
            // The open list is closed before the focus leaves its combo box.
            if (IsDroppedCombo(*controls, focus)) {
                SendMessageW(ControlNamed(*controls, RowOf(*controls, focus)->name),
                             CB_SHOWDROPDOWN, FALSE, 0);
            }
            MoveFocus(*controls, Held(VK_SHIFT));
        }
        return true;
    }
    const bool enter = (keyDown && key == VK_RETURN) || (character && key == L'\r');
    const bool escape = (keyDown && key == VK_ESCAPE) || (character && key == 0x1B);
    if (!enter && !escape) {
        return false;
    }
    // An open drop-down list takes Enter (pick) and Esc (close) itself.
    if (IsDroppedCombo(*controls, focus)) {
        return false;
    }
    const ControlRecord* row = RowOf(*controls, focus);
    // Only a key-down on a focused button clicks it; the WM_CHAR of the same Enter is swallowed by
    // the return below.
    if (enter && keyDown && row != nullptr && row->kind == ControlKind::CommandButton) {
        SendMessageW(ControlNamed(*controls, row->name), BM_CLICK, 0, 0);
    }
    // Neither button is the default or the cancel button: in a field, nothing happens.
    return true;
}

}  // namespace korvel::win
