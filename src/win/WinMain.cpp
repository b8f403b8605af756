#include <windows.h>

#include <exception>

#include "DialogWindow.h"
#include "MainForm.h"
#include "form/EditorForm.h"
#include "form/FormTexts.h"

// The editor on the Windows API: the main window with its dialogs over the
// presenter, and the message loop until the main window closes. What escapes
// the start is shown by the error display; the exit code is always 0.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace ombrelux;
    try {
        TMainForm window;
        TEditorForm form(window, LocaleDecimalSeparator());
        window.Attach(form);
        window.Show();
        RunMessageLoop();
    } catch (...) {
        MessageBoxW(nullptr, Wide(ErrorDisplayText(ErrorMessage(std::current_exception()))).c_str(),
                    Wide(ApplicationTitle).c_str(), MB_OK | MB_ICONERROR);
    }
    return 0;
}
