#pragma once

#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "support/VehicleFileBuilder.h"
#include "ui/Application.h"
#include "ui/Main.h"
#include "ui/Startup.h"

namespace ombrelux::test {

// The main window with its user dialogs answered from a script, unless a
// test asks for the real message boxes or the real open dialog.
class TTestMainForm : public TMainForm {
public:
    TScriptedDialogs Scripted;
    bool RealDialogs = false;
    bool RealOpenDialog = false;
    // The next choices of the open dialog; nothing stands for Cancel.
    std::deque<std::optional<QString>> OpenAnswers;
    int OpenDialogRuns = 0;

    // Plain messages and the backup question; the error display is real.
    void ShowMessage(TFormWindow owner, const std::string& text) override;
    bool AskYesNo(TFormWindow owner, const std::string& question) override;
    // The name the open dialog was last offered.
    QString Offered;

protected:
    std::optional<QString> ExecuteOpenDialog(const QString& offered) override;
};

// Creates the windows and the presenter as start-up does, with a
// TTestMainForm, and shows the main window; the test fails when the window
// is not shown.
std::unique_ptr<TEditorWindows> CreateTestForms();
TTestMainForm* TestMainForm(const TEditorWindows& windows);

// Runs `answer` on the next modal window other than `outer`, from a timer,
// while the code under test waits in that window's event loop; the window is
// closed if `answer` leaves it open. The flag turns true once the window was
// answered.
std::shared_ptr<bool> OnNextModal(std::function<void(QWidget*)> answer, QWidget* outerWindow = nullptr);
// Stops every answer that is still waiting for its window.
void StopModalAnswers();

// A vehicle file of `count` full-length records under the first internal
// names of the car name table.
TVehicleFileBuilder SampleCars(int count);

// Replaces an edit's text the way a user does: select all, then type.
void TypeInto(QWidget* edit, const QString& text);

// The captions of the labels, check boxes and buttons in `form` that are
// wider or taller than the room their control gives them.
QStringList CutCaptions(const QWidget* form);

std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t count);

}  // namespace ombrelux::test

// The main function of a Qt Test executable whose application object is the
// program's own, so that its error display is the one under test.
#define OMBRELUX_UI_TEST_MAIN(TestObject)                      \
    int main(int argc, char** argv) {                          \
        ombrelux::TApplication application(argc, argv);        \
        ombrelux::TApplication::setQuitOnLastWindowClosed(false); \
        TestObject test;                                       \
        return QTest::qExec(&test, argc, argv);                \
    }
