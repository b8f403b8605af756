#pragma once

// What both windows of the editor must do, as one table of scripted
// interactions with what must be observable after each: the Qt window and the
// Windows window run the same table through their real controls and dialogs
// (tests/ui/ContractTest.cpp, tests/win/ContractTest.cpp). Each face drives
// its window through a TFaceDriver.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "form/EditorForm.h"
#include "form/EditorView.h"
#include "form/FormLayout.h"

namespace ombrelux::test {

// A window of the editor as a user meets it.
enum class TFaceWindow { None, Main, Copy, About, Question, Message, Error, OpenDialog };

std::string WindowName(TFaceWindow window);

enum class TFaceKey { Enter, Escape, F10 };

enum class TMenuItem { Open, About, Exit };

// One face of the editor, made and shown as the program starts it, driven
// through its real controls and dialogs.
class TFaceDriver {
public:
    virtual ~TFaceDriver() = default;

    // Runs `step` once, `milliseconds` from now, from whatever event loop
    // runs then (a modal dialog's included).
    virtual void After(int milliseconds, std::function<void()> step) = 0;
    // Handles events until `done` gives true.
    virtual void RunUntil(const std::function<bool()>& done) = 0;
    virtual TEditorForm& Presenter() = 0;

    // The user's input. A field is a catalogue position (24 RWDonoff, 25
    // FWDonoff).
    virtual void Menu(TMenuItem item) = 0;
    virtual void ChooseCar(int index) = 0;
    // A notch of the mouse wheel over the car list, downwards.
    virtual void WheelOverCarList() = 0;
    virtual void Focus(const TMainControl& control) = 0;
    // Selects the whole text of an edit, then types `keys` as key presses.
    virtual void TypeOver(int field, const std::u32string& keys) = 0;
    // Ctrl and `letter` ('A', 'C', 'V', 'X', 'Z') in an edit.
    virtual void EditCommand(int field, char letter) = 0;
    virtual void SetClipboard(const std::string& text) = 0;
    virtual void Click(const TMainControl& control) = 0;
    // A key in the window that takes input, at its focused control.
    virtual void Key(TFaceKey key) = 0;
    // The close box of `window`.
    virtual void CloseBox(TFaceWindow window) = 0;
    // In the open dialog: the name typed and accepted, or Cancel for nothing.
    virtual void AnswerOpenDialog(const std::optional<std::string>& path) = 0;
    virtual void ChooseCopyCars(int source, int destination) = 0;
    // Kopíruj & Ulož (true) or Zrušit (false) in the copy dialog.
    virtual void CopyDialogButton(bool copy) = 0;
    // Moves a window as the user does, its frame's corner to `left`, `top`.
    virtual void MoveWindow(TFaceWindow window, int left, int top) = 0;
    // Files dragged from the file manager and dropped onto the main window.
    virtual void DropFiles(const std::vector<std::string>& paths) = 0;
    // Another window comes in front of the main window, then the user
    // activates the main window again as a user does (a click on it).
    virtual void ActivateMain() = 0;

    // What can be observed.
    // The window that takes input: the topmost modal one, else the main window.
    virtual TFaceWindow Top() = 0;
    // The caption and text of a message box or the backup question on top.
    virtual std::string TopCaption() = 0;
    virtual std::string TopText() = 0;
    // Whether the text on top is shown as plain text, "&" and "<" as typed.
    virtual bool TopTextIsPlain() = 0;
    // The window that owns the window on top.
    virtual TFaceWindow TopOwner() = 0;
    virtual bool TakesInput(TFaceWindow window) = 0;
    virtual bool Visible(TFaceWindow window) = 0;
    virtual std::vector<std::string> CarList() = 0;
    virtual int SelectedCar() = 0;
    virtual std::string FieldText(int field) = 0;
    virtual bool Checked(int field) = 0;
    virtual bool Enabled(const TMainControl& control) = 0;
    // The main window's control with the keyboard focus.
    virtual std::optional<TMainControl> Focused() = 0;
    // Whether an edit shows its text from the first character.
    virtual bool ShowsFromStart(int field) = 0;
    virtual bool InputMethodOff(int field) = 0;
    // Screen pixels, frames included.
    virtual TRectPx Frame(TFaceWindow window) = 0;
    virtual TRectPx WorkArea() = 0;
    virtual std::vector<std::string> CopyLists(bool destination) = 0;
    virtual TCopyChoice CopySelection() = 0;
    virtual std::string Clipboard() = 0;
    virtual bool MenuOpen() = 0;
    // The name the open dialog on top offers.
    virtual std::string OpenDialogName() = 0;
    // The texts of the menu bar and its menus.
    virtual std::vector<std::string> MenuTexts() = 0;
};

// The files a case works on, in a temporary folder.
struct TContractFiles {
    std::string Folder;
    // Four cars; car 0 weighs 1100, car 1 holds a weight of six digits.
    std::string Cars;
    // Three cars, the second too short for a whole record body.
    std::string ShortRecord;
    // No vehicle file: empty.
    std::string Empty;
    // A name that does not exist, with "&" and "<" in it where the system
    // takes them.
    std::string Missing;
    std::string Backup() const;
};

// What a step found wrong.
class TFindings {
public:
    void Check(bool ok, const std::string& what);
    template <typename T>
    void Equal(const T& actual, const T& expected, const std::string& what) {
        Check(actual == expected, what);
    }
    std::vector<std::string> Failures;
    std::string Step;
};

// A step of a case: it runs once Ready (when given) holds, from the event loop
// that runs then; a step that opens a modal window returns only once it has
// closed, and the next step runs inside its event loop.
struct TStep {
    std::string Name;
    std::function<bool(TFaceDriver&)> Ready;
    std::function<void(TFaceDriver&, TFindings&)> Run;
};

struct TContractCase {
    std::string Name;
    std::function<std::vector<TStep>(const TContractFiles&)> Steps;
};

// Every case of the contract.
const std::vector<TContractCase>& ContractCases();

// Makes the files in `folder`.
TContractFiles MakeContractFiles(const std::string& folder);

// Runs the steps of `contractCase` on `driver`, whose window was just made
// and shown with no file; the failures, each naming its step. A step that
// never becomes ready fails the case and every window open over the main
// window is closed.
std::vector<std::string> RunContractCase(TFaceDriver& driver, const TContractCase& contractCase,
                                         const TContractFiles& files);

}  // namespace ombrelux::test
