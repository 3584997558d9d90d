#include "win/main_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "calc/fields.h"
#include "form/click.h"
#include "form/control_table.h"
#include "form/panel.h"
#include "win/dialog_keys.h"
#include "win/dpi.h"
#include "win/gdi.h"
#include "win/panel.h"
#include "win/panel_menu.h"
#include "win/resource.h"
#include "win/text.h"

namespace korvel::win {
namespace {

using form::ControlKind;
using form::ControlRecord;
using form::ControlRole;
using form::kControls;

constexpr const wchar_t* kWindowClass = L"KorvelForm1";
constexpr const wchar_t* kOwnerClass = L"KorvelOwner";

// A fixed dialog border, a title with the system menu and the close box, nothing else. As
// in a dialog, the window paints its ground under its children: the frames (group boxes)
// draw only their outline and rely on it.
constexpr DWORD kWindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kWindowExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

// The controls' face and size: none is set in the window's description, so they take the
// default of the users' desktop, 宋体 at 9 points (as the Qt window does).
constexpr const wchar_t* kControlsFace = L"宋体";
constexpr float kControlsPointSize = 9;

// A combo box's window height includes its drop-down list: room for eight items.
constexpr int kDropDownListTwips = 8 * 300;

// Control identifiers: 100 + the row's index, clear of IDOK and IDCANCEL, which the dialog
// keys of Windows send and which this window ignores.
constexpr int kFirstControlId = 100;

struct WindowState {
    HWND owner = nullptr;
    ControlWindows controls{};
    Font controlsFont;
    UINT dpi = kDefaultDpi;
    bool editing = false;  // a field's text is being cleaned or cut (its change is ours)
    bool placing = false;  // the window is being placed by its own layout
    HWND lastFocus = nullptr;
    PanelMenuState menu;  // the last click, for the panel's context menu
};

std::size_t IndexOf(std::string_view name) {
    const auto found = std::find_if(kControls.begin(), kControls.end(),
                                    [name](const ControlRecord& row) { return row.name == name; });
    return static_cast<std::size_t>(found - kControls.begin());
}

const ControlRecord& RecordOf(std::string_view name) {
    return kControls[IndexOf(name)];
}

WindowState* StateOf(HWND window) {
    return reinterpret_cast<WindowState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

HWND Control(const WindowState& state, std::string_view name) {
    return state.controls[IndexOf(name)];
}

HWND Control(const WindowState& state, ControlRole role) {
    return Control(state, form::ControlWithRole(role).name);
}

bool TakesFocus(ControlKind kind) {
    return kind != ControlKind::Label && kind != ControlKind::Frame;
}

// A control's place and size in pixels in its parent window. A control inside a frame lies
// on the window itself (frames are drawn outlines in Windows, not containers), at the frame's
// place plus its own; one inside the panel is a child of the panel, measured from its inner
// area as the table's rows are.
RECT PlaceOf(const ControlRecord& row, UINT dpi) {
    int left = row.left;
    int top = row.top;
    if (row.parent != form::kWindowName && RecordOf(row.parent).kind == ControlKind::Frame) {
        left += RecordOf(row.parent).left;
        top += RecordOf(row.parent).top;
    }
    int height = row.height;
    if (row.kind == ControlKind::ComboBox) {
        height += kDropDownListTwips;
    }
    const int x = TwipsToPixels(left, dpi);
    const int y = TwipsToPixels(top, dpi);
    return {x, y, x + TwipsToPixels(row.width, dpi), y + TwipsToPixels(height, dpi)};
}

Font ControlsFont(UINT dpi) {
    LOGFONTW font{};
    font.lfHeight = PointsToFontHeight(kControlsPointSize, dpi);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    std::wstring_view(kControlsFace).copy(font.lfFaceName, LF_FACESIZE - 1);
    return Font(CreateFontIndirectW(&font));
}

// Every control's place, size and font at the window's DPI, and the window's size for its
// client area: at the suggested place, or centred on the primary monitor's work area.
void LayOutAt(HWND window, WindowState& state, const RECT* suggested) {
    state.controlsFont = ControlsFont(state.dpi);
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        const RECT place = PlaceOf(kControls[i], state.dpi);
        SetWindowPos(state.controls[i], nullptr, place.left, place.top, place.right - place.left,
                     place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(state.controls[i], WM_SETFONT,
                     reinterpret_cast<WPARAM>(state.controlsFont.Get()), TRUE);
    }
    const SIZE client{TwipsToPixels(form::kClientWidthTwips, state.dpi),
                      TwipsToPixels(form::kClientHeightTwips, state.dpi)};
    const SIZE outer = WindowSizeFor(client, kWindowStyle, kWindowExStyle, state.dpi);
    if (suggested != nullptr) {
        SetWindowPos(window, nullptr, suggested->left, suggested->top, outer.cx, outer.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // Centred on the work area of the primary monitor.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    SetWindowPos(window, nullptr, work.left + (work.right - work.left - outer.cx) / 2,
                 work.top + (work.bottom - work.top - outer.cy) / 2, outer.cx, outer.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// The layout, run at creation and again when the window moves to a monitor of another DPI.
// Only it places the window: any other move is refused (WM_WINDOWPOSCHANGING).
void LayOut(HWND window, WindowState& state, const RECT* suggested) {
    state.placing = true;
    LayOutAt(window, state, suggested);
    state.placing = false;
}

// A combo box takes the mouse wheel only while it has the focus. Windows sends the wheel to
// the window under the pointer, so a notch that only passes over a combo box would change
// an input the user never meant to touch; it goes to the window, which scrolls nothing.
LRESULT CALLBACK ComboWheel(HWND combo, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                            DWORD_PTR) {
    if (message == WM_MOUSEWHEEL) {
        HWND focus = GetFocus();
        if (focus != combo && GetParent(focus) != combo) {
            return 0;
        }
    }
    return DefSubclassProc(combo, message, wParam, lParam);
}

std::wstring WindowText(HWND control) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    const int length = GetWindowTextW(control, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(length, 0)));
    return text;
}

// A paste into a field goes through form::KeepInField before the edit control holds any of
// it: what is kept replaces the selection, so a paste of 300,000 zero-width spaces and "800"
// puts "800" in the field at once (an edit control holding the whole paste first would take
// minutes under wine). Any other change is kept by KeepVisibleText after the fact.
LRESULT CALLBACK FieldPaste(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                            DWORD_PTR limit) {
    if (message != WM_PASTE || !IsClipboardFormatAvailable(CF_UNICODETEXT) ||
        !OpenClipboard(edit)) {
        return DefSubclassProc(edit, message, wParam, lParam);
    }
    std::wstring pasted;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* units = static_cast<const wchar_t*>(GlobalLock(data))) {
            pasted = units;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    std::wstring text = WindowText(edit);
    start = std::min<DWORD>(start, static_cast<DWORD>(text.size()));
    end = std::clamp<DWORD>(end, start, static_cast<DWORD>(text.size()));
    text.replace(start, end - start, pasted);
    bool limited = false;
    const EditedText kept = KeepInField(std::move(text), start + pasted.size(), limit, limited);
    SetWindowTextW(edit, kept.text.c_str());
    SendMessageW(edit, EM_SETSEL, kept.caret, static_cast<LPARAM>(kept.caret));
    if (limited) {
        MessageBeep(MB_OK);
    }
    return 0;
}

HWND CreateControl(HWND window, WindowState& state, std::size_t index, HINSTANCE instance) {
    const ControlRecord& row = kControls[index];
    HWND parent = window;
    if (row.parent != form::kWindowName && RecordOf(row.parent).kind == ControlKind::PictureBox) {
        parent = Control(state, row.parent);
    }
    const wchar_t* windowClass = L"STATIC";
    // Siblings clip each other, so that the stacking order decides what shows where controls
    // overlap (a label under a frame's outline, the fields inside a frame).
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    DWORD exStyle = 0;
    switch (row.kind) {
        case ControlKind::PictureBox:
            windowClass = parent == window ? kPanelClass : kLogoClass;
            style |= WS_CLIPCHILDREN;
            exStyle = parent == window ? WS_EX_CLIENTEDGE : 0;  // the panel's sunken border
            break;
        case ControlKind::CommandButton:
            // Neither button is the default or the cancel button.
            windowClass = L"BUTTON";
            style |= BS_PUSHBUTTON;
            break;
        case ControlKind::Frame:
            windowClass = L"BUTTON";
            style |= BS_GROUPBOX;
            break;
        case ControlKind::ComboBox:
            // Editable, with a drop-down list kept in the order of adding (no CBS_SORT).
            windowClass = L"COMBOBOX";
            style |= CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL;
            break;
        case ControlKind::TextBox:
            windowClass = L"EDIT";
            style |= ES_LEFT | ES_AUTOHSCROLL;
            exStyle = WS_EX_CLIENTEDGE;
            break;
        case ControlKind::Label:
            // One line from the top-left corner, never wrapped, "&" shown as it is.
            style |= SS_LEFTNOWORDWRAP | SS_NOPREFIX;
            break;
    }
    if (TakesFocus(row.kind)) {
        style |= WS_TABSTOP;
    }
    const std::wstring text = Widen(row.text);
    const int id = kFirstControlId + static_cast<int>(index);
    HWND control =
        CreateWindowExW(exStyle, windowClass, text.c_str(), style, 0, 0, 0, 0, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (control != nullptr && row.kind == ControlKind::ComboBox) {
        SetWindowSubclass(control, ComboWheel, 0, 0);
        // The edit field's own limit of UTF-16 units out of reach, so that all of a paste
        // reaches KeepVisibleText, which drops the invisible characters before it counts.
        SendMessageW(control, CB_LIMITTEXT, 0, 0);
        SetWindowSubclass(FindWindowExW(control, nullptr, L"Edit", nullptr), FieldPaste, 0, 0);
    } else if (control != nullptr && row.kind == ControlKind::TextBox) {
        SendMessageW(control, EM_LIMITTEXT, 0, 0);
        SetWindowSubclass(control, FieldPaste, 0, static_cast<DWORD_PTR>(row.maxLength));
    }
    return control;
}

// Front to back as the table's stacking says; the labels lie behind everything. A control
// inside a frame lies on the window here, just in front of its frame, as it stacks inside
// the frame in the table; the logo is the panel's only child.
void ApplyStacking(const WindowState& state) {
    HWND above = HWND_TOP;
    const auto place = [&](std::string_view name) {
        HWND control = Control(state, name);
        SetWindowPos(control, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        above = control;
    };
    for (std::string_view name : form::kStackingFrontToBack) {
        const ControlRecord& row = RecordOf(name);
        if (row.parent != form::kWindowName) {
            continue;
        }
        if (row.kind == ControlKind::Frame) {
            for (std::string_view inside : form::kStackingFrontToBack) {
                if (RecordOf(inside).parent == name) {
                    place(inside);
                }
            }
        }
        place(name);
    }
}

// The Load event: 23 appends, list by list, each list in its order.
void Load(const WindowState& state) {
    for (const form::ItemList& list : form::kLoadAppends) {
        HWND combo = Control(state, list.combo);
        for (std::size_t i = 0; i < list.count; ++i) {
            const std::wstring item = Widen(list.items[i]);
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        }
    }
}

// What a text box or a combo box's edit field keeps of every change, whatever made it (a
// key, a paste, an input method, undo): form::KeepInField, the invisible format characters
// dropped, then a text box cut to its limit in whole characters. The caret stays where it
// was among what is kept.
void KeepVisibleText(WindowState& state, HWND field, const ControlRecord& row) {
    if (state.editing) {
        return;
    }
    const bool combo = row.kind == ControlKind::ComboBox;
    std::wstring text = WindowText(field);
    DWORD caret = 0;
    SendMessageW(field, combo ? CB_GETEDITSEL : EM_GETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    const std::wstring before = text;
    bool limited = false;
    const EditedText edited =
        KeepInField(std::move(text), caret, static_cast<std::size_t>(row.maxLength), limited);
    if (edited.text == before) {
        return;
    }
    state.editing = true;
    SetWindowTextW(field, edited.text.c_str());
    if (combo) {
        const auto at = static_cast<WORD>(edited.caret);
        SendMessageW(field, CB_SETEDITSEL, 0, MAKELPARAM(at, at));
    } else {
        SendMessageW(field, EM_SETSEL, edited.caret, static_cast<LPARAM>(edited.caret));
    }
    state.editing = false;
    if (limited) {
        MessageBeep(MB_OK);
    }
}

// The Click event of Command1: one whole calculation, from the six texts to the panel.
void OnCalculateClick(WindowState& state) {
    PreparePanel(Control(state, ControlRole::Panel), Control(state, ControlRole::Logo));
    form::FieldTexts texts;
    for (const FieldRecord& field : kFields) {
        texts[Index(field.field)] =
            Narrow(WindowText(Control(state, form::ControlFeeding(field.field).name)));
    }
    PanelOutcome outcome = form::OutcomeOfClick(texts);
    RenderOutcome(Control(state, ControlRole::Panel), outcome);
    state.menu = {std::move(texts), std::move(outcome)};
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowState* state = StateOf(window);
    switch (message) {
        case WM_NCCREATE: {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
            break;
        }
        case WM_COMMAND: {
            if (state == nullptr || lParam == 0) {
                return 0;  // IDOK, IDCANCEL and menu commands: nothing
            }
            const int id = LOWORD(wParam);
            const int index = id - kFirstControlId;
            if (index < 0 || static_cast<std::size_t>(index) >= kControls.size()) {
                return 0;
            }
            const ControlRecord& row = kControls[static_cast<std::size_t>(index)];
            const UINT code = HIWORD(wParam);
            if (row.role == ControlRole::Calculate && code == BN_CLICKED) {
                OnCalculateClick(*state);
            } else if (row.role == ControlRole::Exit && code == BN_CLICKED) {
                DestroyWindow(window);
            } else if ((row.kind == ControlKind::TextBox && code == EN_UPDATE) ||
                       (row.kind == ControlKind::ComboBox && code == CBN_EDITUPDATE)) {
                KeepVisibleText(*state, reinterpret_cast<HWND>(lParam), row);
            }
            return 0;
        }
        case WM_CONTEXTMENU: {
            // A right click on the panel, or on the logo over it, reaches the window here.
            const auto at = reinterpret_cast<HWND>(wParam);
            const HWND panel = state == nullptr ? nullptr : Control(*state, ControlRole::Panel);
            if (panel != nullptr && (at == panel || IsChild(panel, at))) {
                ShowPanelMenu(window, panel, state->menu,
                              {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
                return 0;
            }
            break;
        }
        case WM_CTLCOLORSTATIC: {
            const ControlRecord* row =
                state == nullptr ? nullptr : RowOf(state->controls, reinterpret_cast<HWND>(lParam));
            if (row != nullptr && row->textColour) {
                const auto dc = reinterpret_cast<HDC>(wParam);
                SetTextColor(
                    dc, RGB(row->textColour->red, row->textColour->green, row->textColour->blue));
                SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
                return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
            }
            break;
        }
        case WM_SYSCOMMAND:
            // The window cannot be moved: not by its title bar, not from the keyboard.
            if ((wParam & 0xFFF0) == SC_MOVE) {
                return 0;
            }
            break;
        case WM_WINDOWPOSCHANGING:
            // Nor by anything else that would move it (a keyboard shortcut of the desktop).
            if (state != nullptr && !state->placing) {
                reinterpret_cast<WINDOWPOS*>(lParam)->flags |= SWP_NOMOVE;
            }
            break;
        case WM_NCHITTEST: {
            // The title bar is no handle to drag by; its buttons still work.
            const LRESULT hit = DefWindowProcW(window, message, wParam, lParam);
            return hit == HTCAPTION ? HTBORDER : hit;
        }
        case WM_ACTIVATE:
            // As dialogs do: the focus goes back to the control that had it.
            if (state != nullptr) {
                if (LOWORD(wParam) == WA_INACTIVE) {
                    HWND focus = GetFocus();
                    if (focus != nullptr && IsChild(window, focus)) {
                        state->lastFocus = focus;
                    }
                } else if (state->lastFocus != nullptr && IsWindow(state->lastFocus) &&
                           IsWindowVisible(state->lastFocus)) {
                    SetFocus(state->lastFocus);
                    return 0;
                }
            }
            break;
        case WM_DPICHANGED:
            if (state != nullptr) {
                state->dpi = HIWORD(wParam);
                LayOut(window, *state, reinterpret_cast<const RECT*>(lParam));
                InvalidateRect(window, nullptr, TRUE);
            }
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case WM_NCDESTROY:
            if (state != nullptr) {
                SetWindowLongPtrW(window, GWLP_USERDATA, 0);
                DestroyWindow(state->owner);
                delete state;
            }
            break;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterClasses(HINSTANCE instance) {
    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = WindowProc;
    form.hInstance = instance;
    form.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    form.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    form.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_KORVEL), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXICON),
                                               GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
    form.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_KORVEL), IMAGE_ICON,
                                                 GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    form.lpszClassName = kWindowClass;
    RegisterClassExW(&form);

    WNDCLASSEXW owner{};
    owner.cbSize = sizeof owner;
    owner.lpfnWndProc = DefWindowProcW;
    owner.hInstance = instance;
    owner.lpszClassName = kOwnerClass;
    RegisterClassExW(&owner);

    RegisterPanelClasses(instance);
}

// The system menu keeps Close only: no Restore, Move, Size, Minimise or Maximise.
void TrimSystemMenu(HWND window) {
    HMENU menu = GetSystemMenu(window, FALSE);
    for (const UINT command :
         std::array<UINT, 5>{SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE}) {
        DeleteMenu(menu, command, MF_BYCOMMAND);
    }
    // The separator that led to the removed items, now first.
    if (GetMenuItemID(menu, 0) == 0) {
        DeleteMenu(menu, 0, MF_BYPOSITION);
    }
}

}  // namespace

HWND CreateMainWindow(HINSTANCE instance) {
    RegisterClasses(instance);
    // Windows gives an owned window no taskbar button; the owner is never shown.
    auto* state = new WindowState;
    state->owner = CreateWindowExW(0, kOwnerClass, L"Korvel", WS_POPUP, 0, 0, 0, 0, nullptr,
                                   nullptr, instance, nullptr);
    const std::wstring title = Widen(form::kWindowTitle);
    HWND window = CreateWindowExW(kWindowExStyle, kWindowClass, title.c_str(), kWindowStyle, 0, 0,
                                  0, 0, state->owner, nullptr, instance, state);
    if (window == nullptr) {
        if (state->owner != nullptr) {
            DestroyWindow(state->owner);
        }
        delete state;
        return nullptr;
    }
    state->dpi = DpiOf(window);
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        state->controls[i] = CreateControl(window, *state, i, instance);
    }
    ApplyStacking(*state);
    TrimSystemMenu(window);
    LayOut(window, *state, nullptr);
    Load(*state);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    // The first field to type into when the window first shows, also when the window is
    // activated only after this (as under a window manager).
    state->lastFocus = Control(*state, ControlRole::FirstFocus);
    FocusControl(state->lastFocus);
    return window;
}

int RunMessageLoop(HWND window) {
    MSG message{};
    int status = 0;
    while (true) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            status = static_cast<int>(message.wParam);
            break;
        }
        if (got == -1) {
            status = 1;
            break;
        }
        const WindowState* state = StateOf(window);
        if (state != nullptr && HandlePanelKey(window, state->menu, message)) {
            continue;
        }
        if (HandleDialogKey(window, state != nullptr ? &state->controls : nullptr, message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return status;
}

}  // namespace korvel::win
