#include <windows.h>

#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "DialogWindow.h"
#include "MainForm.h"
#include "form/EditorForm.h"
#include "form/FormTexts.h"

// The editor on the Windows API: the main window with its dialogs over the
// presenter, opening the file it was started with ("Open with", a file
// dropped on the program), and the message loop until the main window
// closes. What escapes the start is shown by the error display; the exit
// code is always 0.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace ombrelux;
    try {
        // The C runtime's split of the wide command line: quoted names with
        // spaces are one argument, and every character is kept.
        std::vector<std::string> arguments;
        for (int i = 1; i < __argc; ++i) arguments.push_back(Narrow(__wargv[i]));
        TMainForm window;
        TEditorForm form(window, LocaleDecimalSeparator());
        window.Attach(form);
        window.Show();
        form.Start(arguments);
        RunMessageLoop();
    } catch (...) {
        MessageBoxW(nullptr, Wide(ErrorDisplayText(ErrorMessage(std::current_exception()))).c_str(),
                    Wide(ApplicationTitle).c_str(), MB_OK | MB_ICONERROR);
    }
    return 0;
}
