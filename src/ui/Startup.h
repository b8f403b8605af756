#pragma once

#include <memory>

#include "form/EditorForm.h"
#include "ui/About.h"
#include "ui/Copy.h"
#include "ui/Main.h"

namespace ombrelux {

// The editor's windows and its presenter, made once at start-up and kept
// until the program ends: the main window, the about box and the copy
// dialog, in this order and all hidden, then the presenter over the main
// window. The dialogs belong to the main window, so they close with it and
// open over it.
class TEditorWindows {
public:
    TEditorWindows();
    // With a main window made by the caller, which may answer the dialogs
    // itself.
    explicit TEditorWindows(std::unique_ptr<TMainForm> mainForm);
    ~TEditorWindows();
    TEditorWindows(const TEditorWindows&) = delete;
    TEditorWindows& operator=(const TEditorWindows&) = delete;

    const std::unique_ptr<TMainForm> MainForm;
    TAboutForm* const AboutForm;
    TCopyForm* const CopyForm;
    TEditorForm Presenter;
};

// The program: the application object titled "Ombrelux", the windows, the
// event loop until the main window closes. An error that escapes start-up
// is shown by the error display. The exit code is always 0.
int RunOmbrelux(int argc, char* argv[]);

}  // namespace ombrelux
