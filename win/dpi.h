// The one place where the control table's twips and the panel's points become pixels, at the
// DPI of the monitor the window is on (declared per-monitor aware in the manifest).
#pragma once

#include <windows.h>

namespace korvel::win {

inline constexpr int kTwipsPerInch = 1440;
inline constexpr int kPointsPerInch = 72;
inline constexpr UINT kDefaultDpi = USER_DEFAULT_SCREEN_DPI;  // 96: 15 twips a pixel

// Twips to pixels at `dpi`, to the nearest pixel: 7185 x 3360 twips are 479 x 224 at 96.
inline int TwipsToPixels(int twips, UINT dpi) {
    return MulDiv(twips, static_cast<int>(dpi), kTwipsPerInch);
}

// A font's height in pixels for a size in points (GDI's negative lfHeight: the em, not the
// cell).
int PointsToFontHeight(float points, UINT dpi);

// The DPI a window is drawn at: its monitor's on Windows 10 (1607) and later, else the
// system's. Looked up at run time, so that the program still starts on older Windows.
UINT DpiOf(HWND window);

// The outer size of a window whose client area is `client`, at `dpi`.
SIZE WindowSizeFor(SIZE client, DWORD style, DWORD exStyle, UINT dpi);

}  // namespace korvel::win
