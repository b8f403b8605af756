// The whole program as main runs it: start-up, the three forms, the event
// loop, "Ukončit" with the about box open, and the exit code.

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

#include "ui/About.h"
#include "ui/Copy.h"
#include "ui/Main.h"
#include "ui/Startup.h"

namespace {

// Failed checks are collected instead of ending the run, because the checks run in a timer
// callback deep inside RunOmbrelux and only main can turn them into an exit code.
std::vector<std::string> Failures;
bool Checked = false;
// A QPointer turns null when its object is destroyed, so main can still test these three after
// RunOmbrelux returns; plain pointers would dangle by then.
QPointer<ombrelux::TMainForm> MainForm;
QPointer<ombrelux::TAboutForm> AboutForm;
QPointer<ombrelux::TCopyForm> CopyForm;

void Expect(bool condition, const char* what) {
    if (!condition) Failures.emplace_back(what);
}

// The program's windows, found as a user finds them: among the top-level
// windows.
template <typename TForm>
TForm* Find() {
    // Returns the first match, or null when no top-level widget has that type. The dialogs are
    // found too, since a window with a parent still counts as top-level.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TForm*>(window)) return form;
    return nullptr;
}

void CheckRunningProgram() {
    using namespace ombrelux;
    Checked = true;
    MainForm = Find<TMainForm>();
    AboutForm = Find<TAboutForm>();
    CopyForm = Find<TCopyForm>();
    Expect(MainForm && AboutForm && CopyForm, "the three forms exist");
    // The lines below dereference all three forms, so a missing one must stop the check here. A
    // failure already noted by ScheduleCheck stops it as well.
    if (!Failures.empty()) return;
    Expect(QApplication::applicationName() == QStringLiteral("Ombrelux"), "the application is titled Ombrelux");
    Expect(MainForm->isVisible(), "the main window is shown");
    Expect(MainForm->windowTitle() == QStringLiteral("Ombrelux CZ"), "the main window's caption");
    Expect(AboutForm->isHidden() && CopyForm->isHidden(), "the dialogs start hidden");
    Expect(AboutForm->parent() == MainForm && CopyForm->parent() == MainForm, "the dialogs belong to the main window");
    Expect(MainForm->AboutForm == AboutForm && MainForm->CopyForm == CopyForm, "the main window knows its dialogs");
    Expect(MainForm->Presenter != nullptr, "the main window hands its events to the presenter");
    Expect(!MainForm->SaveButton->isEnabled(), "editing starts disabled");
    MainForm->AboutMenu->trigger();
    Expect(AboutForm->isVisible(), "Info shows the about box");
    MainForm->ExitMenu->trigger();
}

// Runs in the application object's constructor, before any form exists.
void ScheduleCheck() {
    Expect(QApplication::topLevelWidgets().isEmpty(), "no form exists before start-up creates them");
    // A zero timeout fires only once the event loop runs, and by then start-up has created the
    // forms. Without a running loop, Checked stays false and main reports it.
    QTimer::singleShot(0, CheckRunningProgram);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(ScheduleCheck)

int main(int argc, char* argv[]) {
    const int exitCode = ombrelux::RunOmbrelux(argc, argv);
    Expect(Checked, "the event loop ran");
    Expect(exitCode == 0, "the exit code is 0");
    // Null pointers would also pass here if the forms had never been found; the check for the
    // three forms in CheckRunningProgram covers that case.
    Expect(!MainForm && !AboutForm && !CopyForm, "the forms are gone after the event loop");
    for (const std::string& failure : Failures) std::fprintf(stderr, "FAILED: %s\n", failure.c_str());
    return Failures.empty() ? 0 : 1;
}
