// The result panel Picture1 as a child window: pure green inside a sunken border, one
// PanelOutcome drawn on it in red with GDI, line by line from the top-left corner of its
// inner area, and the logo Picture2 lying over it until the first calculation. It does not
// know the window or the calculation: it is told what to draw.
//
// The panel keeps the outcome it was last told to draw and draws it again on every WM_PAINT,
// so the result survives being covered and uncovered.
#pragma once

#include <windows.h>

#include "calc/panel_outcome.h"
#include "form/panel.h"

namespace korvel::win {

inline constexpr COLORREF kPanelGround =
    RGB(form::kPanelGround.red, form::kPanelGround.green, form::kPanelGround.blue);
inline constexpr COLORREF kPanelInk =
    RGB(form::kPanelInk.red, form::kPanelInk.green, form::kPanelInk.blue);

inline constexpr const wchar_t* kPanelClass = L"KorvelPanel";
inline constexpr const wchar_t* kLogoClass = L"KorvelLogo";

// Registers the window classes of the panel and of the logo.
void RegisterPanelClasses(HINSTANCE instance);

// Hides the logo, shows the panel and clears it: the first thing every click does.
void PreparePanel(HWND panel, HWND logo);
// Draws one outcome on the prepared panel, before returning, and keeps it for repaints.
void RenderOutcome(HWND panel, const PanelOutcome& outcome);

}  // namespace korvel::win
