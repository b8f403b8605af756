#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ombrelux {

// The two cars of a copy: positions in the car list, counted from 0; -1 when
// a list has no entry.
struct TCopyChoice {
    int Source = -1;
    int Destination = -1;

    friend bool operator==(const TCopyChoice&, const TCopyChoice&) = default;
};

// Asked by the copy dialog when the user confirms a pair: true when the
// dialog may close with it; false when it was refused (the refusal already
// shown) and the dialog stays open.
using TCopyChoiceCheck = std::function<bool(const TCopyChoice&)>;

// A control of the main window that takes the focus: the car list, a button,
// or a field's edit or check box.
enum class TControlKind { CarList, SaveButton, CopyButton, Field };

struct TMainControl {
    TControlKind Kind;
    int Field = -1;  // catalogue position for a Field (24 RWDonoff, 25 FWDonoff)

    friend bool operator==(const TMainControl&, const TMainControl&) = default;
};

// The window the user is in, which owns the messages shown meanwhile: the
// main window, or the copy dialog while it is open. A message owned by the
// copy dialog leaves the main window disabled when it closes.
enum class TFormWindow { Main, Copy };

// What the editor's presenter (TEditorForm) needs of a window. Each face
// implements it with its toolkit's controls and dialogs; all texts are UTF-8,
// and a field is named by its catalogue position: 0 to 23 the value edits in
// field order, 24 the RWDonoff and 25 the FWDonoff check box.
//
// A view starts in the state of no file: the car list empty, the edits empty
// with the catalogue's length limits, the check boxes clear, and the car list,
// both buttons, the edits and the check boxes disabled. The presenter sends
// only what changes that state.
class TEditorView {
public:
    virtual ~TEditorView() = default;

    // Replaces the entries of the car list; none is selected afterwards.
    virtual void SetCarList(const std::vector<std::string>& texts) = 0;
    virtual void SelectCar(int index) = 0;
    // Shows `text` in a value edit, read from its first character, and limits
    // what typing can make of it to `maxLength` characters.
    virtual void SetFieldText(int field, const std::string& text, int maxLength) = 0;
    virtual std::string FieldText(int field) const = 0;
    virtual void SetChecked(int field, bool checked) = 0;
    virtual bool Checked(int field) const = 0;
    // The car list, both buttons, the 24 edits and the 2 check boxes; the menu
    // stays enabled.
    virtual void EnableEditing(bool enabled) = 0;
    // Gives a control of the main window the keyboard focus.
    virtual void FocusControl(const TMainControl& control) = 0;

    // The open dialog, offering `offered` (a name the core's file layer
    // takes; empty for none): the chosen file's name in the same form, or
    // nothing when the user cancelled.
    virtual std::optional<std::string> AskFileName(const std::string& offered) = 0;
    // The copy dialog, modal, over the entries `cars`, its lists set to
    // `start`; each confirmation is put to `check` and closes the dialog only
    // when accepted. The accepted pair, or nothing when it was cancelled.
    virtual std::optional<TCopyChoice> AskCopyCars(const std::vector<std::string>& cars, const TCopyChoice& start,
                                                   const TCopyChoiceCheck& check) = 0;

    // The messages are modal and owned by `owner`, which takes no input
    // until they close.
    // A plain message with an OK button, captioned with the application title.
    virtual void ShowMessage(TFormWindow owner, const std::string& text) = 0;
    // The application's error display: the stop icon, `text` and an OK
    // button, captioned with the application title.
    virtual void ShowError(TFormWindow owner, const std::string& text) = 0;
    // The backup question (ConfirmFormTexts): true for Yes.
    virtual bool AskYesNo(TFormWindow owner, const std::string& question) = 0;
    // Shows the modeless about box, or brings it to the front.
    virtual void ShowAbout() = 0;
    // Closes the main window as its close box does: through
    // TEditorForm::CloseRequested, and only when it allows. Closing the main
    // window ends the program.
    virtual void Close() = 0;
    // Watches the file `path` (none when empty) for changes by any program,
    // its replacement by a rename and its deletion included, and reports
    // each through TEditorForm::FileChanged.
    virtual void WatchFile(const std::string& path) = 0;
    // While a load or a write waits for another run of the program that
    // holds the file: with true, about every 100 ms, the window shows that it
    // waits (the wait cursor) and repaints itself, taking no user input
    // meanwhile (it stays queued); with false, once the wait is over, it
    // shows its usual cursor again. False comes only after a true.
    virtual void ShowWaiting(bool waiting) = 0;
};

}  // namespace ombrelux
