#pragma once

// What both baselines of bench/windows-startup.sh make the same way: a window
// of the Windows API with the editor's menu ("Soubor": Otevřít, Ukončit;
// "Pomoc": Info), frame, title and a client area of `width` x `height`,
// centred on the work area, and its message loop once it is shown.

#include <windows.h>

inline HWND MakeBaselineWindow(HINSTANCE instance, int width, int height) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_DESTROY) {
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    };
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"BaselineWindow";
    RegisterClassExW(&windowClass);

    HMENU menu = CreateMenu();
    HMENU fileMenu = CreatePopupMenu();
    AppendMenuW(fileMenu, MF_STRING, 101, L"Otev\u0159\u00edt");
    AppendMenuW(fileMenu, MF_STRING, 102, L"Ukon\u010dit");
    HMENU helpMenu = CreatePopupMenu();
    AppendMenuW(helpMenu, MF_STRING, 103, L"Info");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(fileMenu), L"Soubor");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(helpMenu), L"Pomoc");

    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const DWORD extendedStyle = WS_EX_TOOLWINDOW | WS_EX_APPWINDOW;
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, style, TRUE, extendedStyle);
    const int frameWidth = frame.right - frame.left, frameHeight = frame.bottom - frame.top;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return CreateWindowExW(extendedStyle, L"BaselineWindow", L"Ombrelux CZ", style,
                           work.left + (work.right - work.left - frameWidth) / 2,
                           work.top + (work.bottom - work.top - frameHeight) / 2, frameWidth, frameHeight, nullptr,
                           menu, instance, nullptr);
}

inline int ShowAndRun(HWND window) {
    ShowWindow(window, SW_SHOW);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
