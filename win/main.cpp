// korvel.exe: the Korvel dialog as a native Windows program. Reads no command line.
#include <windows.h>

#include <commctrl.h>

#include "win/main_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // The visual styles of common controls 6 (declared in the manifest).
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    HWND window = korvel::win::CreateMainWindow(instance);
    if (window == nullptr) {
        MessageBoxW(nullptr, L"无法创建窗口。", L"Korvel", MB_ICONERROR | MB_OK);
        return 1;
    }
    return korvel::win::RunMessageLoop(window);
}
