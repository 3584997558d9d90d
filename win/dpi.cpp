/*
 * Computes pixel sizes and DPI for windows. It prefers the per-monitor user32 functions, found at
 * run time, and falls back to the system-wide calls when they are missing.
 */
#include "win/dpi.h"

#include <cmath>

#include "win/gdi.h"

namespace korvel::win {
namespace {

// A function of user32 that older Windows lacks, or null.
template <class Function>
Function User32(const char* name) {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    // The documented way to call a function found at run time: through its own type.
    return user32 == nullptr
               ? nullptr
               : reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

}  // namespace

int PointsToFontHeight(float points, UINT dpi) {
    // At 9 points and 96 DPI: 9*96/72 = 12, so the height is -12. At 144 DPI it is -18.
    return -static_cast<int>(
        std::lround(static_cast<double>(points) * dpi / static_cast<double>(kPointsPerInch)));
}

UINT DpiOf(HWND window) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    // Being static, the lookup runs only on the first call.
    static const auto getDpiForWindow = User32<GetDpiForWindowFunction>("GetDpiForWindow");
    if (getDpiForWindow != nullptr && window != nullptr) {
        const UINT dpi = getDpiForWindow(window);
        // A result of 0 falls back to the system's DPI.
        if (dpi != 0) {
            return dpi;
        }
    }
    const WindowDc screen(nullptr);
    const int dpi = GetDeviceCaps(screen.Get(), LOGPIXELSY);
    // The screen's LOGPIXELSY gives the system DPI; 96 is used if the value is not positive.
    return dpi > 0 ? static_cast<UINT>(dpi) : kDefaultDpi;
}

SIZE WindowSizeFor(SIZE client, DWORD style, DWORD exStyle, UINT dpi) {
    using AdjustFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = User32<AdjustFunction>("AdjustWindowRectExForDpi");
    RECT rect{0, 0, client.cx, client.cy};
    if (adjustForDpi != nullptr) {
        adjustForDpi(&rect, style, FALSE, exStyle, dpi);
    } else {
        // This fallback takes no DPI argument and uses the system's metrics.
        AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    }
    return {rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace korvel::win
