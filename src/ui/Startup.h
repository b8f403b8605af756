#pragma once

namespace ombrelux {

// Creates MainForm, AboutForm and CopyForm, in this order; all hidden. The
// dialogs belong to the main window, so they close with it and open over it.
void CreateForms();
// Destroys the three forms and clears the global references.
void DestroyForms();

// The program: the application object titled "Ombrelux", the three forms,
// the event loop until the main window closes. An error that escapes
// start-up is shown by the error display. The exit code is always 0.
int RunOmbrelux(int argc, char* argv[]);

}  // namespace ombrelux
