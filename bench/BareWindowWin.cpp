// The reference of bench/windows-startup.sh: a bare window of the Windows API
// with the editor's menu, client area and frame (BaselineWindowWin.h), built
// the way ombrelux.exe is (MinGW-w64, -static, -municode, stripped, its
// manifest). It is shown centred and runs its message loop until it is closed.

#include "BaselineWindowWin.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    return ShowAndRun(MakeBaselineWindow(instance, 490, 363));
}
