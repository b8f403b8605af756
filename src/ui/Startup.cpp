/*
 * Makes the main window, its two dialogs and the presenter, links them by plain pointers, and runs
 * the event loop between showing the window and returning the exit code.
 */
#include "ui/Startup.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "ui/Application.h"

namespace ombrelux {

TEditorWindows::TEditorWindows() : TEditorWindows(std::make_unique<TMainForm>()) {}

TEditorWindows::TEditorWindows(std::unique_ptr<TMainForm> mainForm)
    : MainForm(std::move(mainForm)),
      AboutForm(new TAboutForm(MainForm.get())),
      CopyForm(new TCopyForm(MainForm.get())),
      Presenter(*MainForm, LocaleDecimalSeparator()) {
    MainForm->AboutForm = AboutForm;
    MainForm->CopyForm = CopyForm;
    MainForm->Presenter = &Presenter;
}

// Presenter is the last member and so is destroyed first; without this the main window would hold
// a dangling pointer during its own destruction.
TEditorWindows::~TEditorWindows() { MainForm->Presenter = nullptr; }

int RunOmbrelux(int argc, char* argv[]) {
    // Taken before Qt takes its own options out: every argument is a file
    // name to the editor.
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    TApplication application(argc, argv);
    // Filled inside the try so that a throwing constructor is caught, yet declared after the
    // application so that the windows are destroyed before it.
    std::optional<TEditorWindows> windows;
    try {
        windows.emplace();
        windows->MainForm->show();
        windows->Presenter.Start(arguments);
        TApplication::exec();
    } catch (...) {
        ShowException(std::current_exception());
    }
    return 0;
}

}  // namespace ombrelux
