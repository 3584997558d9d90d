#include "win/panel.h"

#include <optional>
#include <string>

#include "win/dpi.h"
#include "win/gdi.h"
#include "win/resource.h"
#include "win/text.h"

namespace korvel::win {
namespace {

struct PanelState {
    std::optional<PanelOutcome> kept;
};

struct LogoState {
    Bitmap picture;
    SIZE size{};
};

template <class State>
State* StateOf(HWND window) {
    return reinterpret_cast<State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The panel's font for an outcome: the size in points first, then the face by its own name,
// at the size just set. A face the system lacks is no error: GDI's font mapper (and the
// FontSubstitutes of the registry) puts another in its place at the requested size.
Font OutcomeFont(const PanelOutcome& outcome, UINT dpi) {
    LOGFONTW font{};
    font.lfHeight = PointsToFontHeight(outcome.fontSize, dpi);
    const std::wstring face = Widen(outcome.fontFace);
    face.copy(font.lfFaceName, LF_FACESIZE - 1);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    return Font(CreateFontIndirectW(&font));
}

// Draws the lines of form::PlaceLines on the cleared panel: a line is the font's height
// (tmHeight, leading included: tmExternalLeading), an indent column the font's average
// character. Text past the right or bottom edge is cut off there by the DC's clipping to the
// inner area; it is never wrapped.
void DrawOutcome(HDC dc, const PanelOutcome& outcome, UINT dpi) {
    const Font font = OutcomeFont(outcome, dpi);
    const Selection selected(dc, font.Get());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int lineHeight = metrics.tmHeight + metrics.tmExternalLeading;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kPanelInk);
    SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    for (const form::PlacedLine& placed : form::PlaceLines(outcome)) {
        const std::wstring text = Widen(placed.text);
        TextOutW(dc, placed.indentColumns * metrics.tmAveCharWidth, placed.line * lineHeight,
                 text.data(), static_cast<int>(text.size()));
    }
}

LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE:
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new PanelState));
            break;
        case WM_NCDESTROY:
            delete StateOf<PanelState>(window);
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            break;
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT fills the whole inner area
        case WM_PAINT: {
            const PaintDc paint(window);
            RECT inner{};
            GetClientRect(window, &inner);
            const Brush ground(CreateSolidBrush(kPanelGround));
            FillRect(paint.Get(), &inner, ground.Get());
            if (const PanelState* state = StateOf<PanelState>(window); state && state->kept) {
                DrawOutcome(paint.Get(), *state->kept, DpiOf(window));
            }
            return 0;
        }
        case WM_LBUTTONDOWN:
            SetFocus(window);  // a picture box takes the focus when clicked
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The logo at its natural size (257 x 191 pixels at 96 DPI, in proportion at other DPIs),
// from the box's top-left corner; what lies past the box or the panel's inner area is cut
// off by the windows' clipping.
LRESULT CALLBACK LogoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE: {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            auto* state = new LogoState;
            state->picture.Reset(
                static_cast<HBITMAP>(LoadImageW(create->hInstance, MAKEINTRESOURCEW(IDB_LOGO),
                                                IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
            BITMAP info{};
            if (state->picture && GetObjectW(state->picture.Get(), sizeof info, &info) != 0) {
                state->size = {info.bmWidth, info.bmHeight};
            }
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
            break;
        }
        case WM_NCDESTROY:
            delete StateOf<LogoState>(window);
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            break;
        case WM_PAINT: {
            const PaintDc paint(window);
            const LogoState* state = StateOf<LogoState>(window);
            if (state == nullptr || !state->picture) {
                return 0;
            }
            const MemoryDc source(paint.Get());
            const Selection selected(source.Get(), state->picture.Get());
            const UINT dpi = DpiOf(window);
            const int width = MulDiv(state->size.cx, static_cast<int>(dpi), kDefaultDpi);
            const int height = MulDiv(state->size.cy, static_cast<int>(dpi), kDefaultDpi);
            if (dpi == kDefaultDpi) {
                BitBlt(paint.Get(), 0, 0, width, height, source.Get(), 0, 0, SRCCOPY);
            } else {
                SetStretchBltMode(paint.Get(), HALFTONE);
                SetBrushOrgEx(paint.Get(), 0, 0, nullptr);
                StretchBlt(paint.Get(), 0, 0, width, height, source.Get(), 0, 0, state->size.cx,
                           state->size.cy, SRCCOPY);
            }
            return 0;
        }
        case WM_LBUTTONDOWN:
            SetFocus(window);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void RegisterPanelClasses(HINSTANCE instance) {
    WNDCLASSEXW panel{};
    panel.cbSize = sizeof panel;
    panel.lpfnWndProc = PanelProc;
    panel.hInstance = instance;
    panel.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    panel.lpszClassName = kPanelClass;
    RegisterClassExW(&panel);

    WNDCLASSEXW logo = panel;
    logo.lpfnWndProc = LogoProc;
    logo.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    logo.lpszClassName = kLogoClass;
    RegisterClassExW(&logo);
}

void PreparePanel(HWND panel, HWND logo) {
    ShowWindow(logo, SW_HIDE);
    ShowWindow(panel, SW_SHOW);
    if (PanelState* state = StateOf<PanelState>(panel)) {
        state->kept.reset();
    }
    SetWindowTextW(panel, L"");
    InvalidateRect(panel, nullptr, FALSE);
}

void RenderOutcome(HWND panel, const PanelOutcome& outcome) {
    if (PanelState* state = StateOf<PanelState>(panel)) {
        state->kept = outcome;
    }
    // The lines as the panel's window text too: what a screen reader reads out, and what
    // another program (the tests' probe) can ask of the panel.
    std::string lines;
    for (const form::PlacedLine& placed : form::PlaceLines(outcome)) {
        if (!lines.empty()) {
            lines += '\n';
        }
        lines.append(placed.text);
    }
    SetWindowTextW(panel, Widen(lines).c_str());
    InvalidateRect(panel, nullptr, FALSE);
    UpdateWindow(panel);
}

}  // namespace korvel::win
