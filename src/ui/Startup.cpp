#include "ui/Startup.h"

#include <exception>
#include <optional>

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

TEditorWindows::~TEditorWindows() { MainForm->Presenter = nullptr; }

int RunOmbrelux(int argc, char* argv[]) {
    TApplication application(argc, argv);
    std::optional<TEditorWindows> windows;
    try {
        windows.emplace();
        windows->MainForm->show();
        TApplication::exec();
    } catch (...) {
        ShowException(std::current_exception());
    }
    return 0;
}

}  // namespace ombrelux
