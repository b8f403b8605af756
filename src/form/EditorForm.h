#pragma once

#include <exception>
#include <string>
#include <vector>

#include "edit/Editor.h"
#include "edit/UserDialogs.h"
#include "edit/ValueText.h"
#include "form/EditorView.h"
#include "platform/FileSystem.h"

namespace ombrelux {

// The typing rule of the value edits: digits, the full stop, backspace and
// the locale's decimal separator are taken, any other character is ignored.
// Integer and decimal values take the same characters; a value's class tells
// only how it is shown.
bool ValueKeyAccepted(char32_t key, char decimalSeparator);

// The length limit of a value edit that shows `text`: the catalogue's limit,
// or the length of the text when it is longer, so that a stored value is
// shown whole and typing cannot make it longer than shown. Counted in UTF-16
// code units, as both toolkits count.
int FieldMaxLength(int field, const std::string& text);

// The main window's focus order: the car list, Save, Copy, then the check
// boxes and edits in the order of their layout rows' tab orders. A face makes
// its controls in this order.
std::vector<TMainControl> MainTabOrder();

// The decimal separator the editor's number texts use, from that of the
// user's locale (UTF-8): a single ASCII character, else the full stop.
char EditorDecimalSeparator(const std::string& localeSeparator);

// The text of the error display: `message` with a full stop appended when it
// is not empty and its last character's code is above that of the full stop
// (0x2E), so "bad value" gets one while "Stop!" or "a." stay as they are.
std::string ErrorDisplayText(const std::string& message);
// The message of a caught exception: that of an ombrelux::Exception or any
// other std::exception, UTF-8; empty for anything else that was thrown.
std::string ErrorMessage(const std::exception_ptr& error);

// The editor's window without its toolkit: owns the editor, the opened file
// and the current car, and runs every command of the window through a
// TEditorView. A face forwards its events to the handlers below; the editor
// reaches the user through this object (TUserDialogs), which hands on to the
// view. Every handler shows what escapes it in the view's error display, the
// conversion error of a save included, and returns.
class TEditorForm : public TUserDialogs {
public:
    // Over a view in the state of no file.
    TEditorForm(TEditorView& view, char decimalSeparator, TFileSystem& files = SystemFileSystem());
    TEditorForm(const TEditorForm&) = delete;
    TEditorForm& operator=(const TEditorForm&) = delete;

    // The start: the file named first among the program's arguments is opened
    // as the open dialog's choice is; a further name is ignored, and an
    // argument that looks like an option is a file name too. Without one the
    // window stays in the state of no file.
    void Start(const std::vector<std::string>& arguments);

    // Event handlers.
    void OpenMenuClick();
    // Files dropped onto the main window: the first is opened as the open
    // dialog's choice is. A drop that arrives while a dialog or a message of
    // the window is open is not taken.
    void FilesDropped(const std::vector<std::string>& paths);
    // Closes the window through the view, which asks CloseRequested.
    void ExitMenuClick();
    void AboutMenuClick();
    // The user picked entry `index` of the car list. Values typed and not
    // saved are replaced only when the user agrees; otherwise the list goes
    // back to the car shown.
    void CarNameBoxClick(int index);
    // Looks at the file first, then saves the values typed against the
    // file as it is now; a save that ends without "Record Saved" looks again.
    void SaveButtonClick();
    // Looks at the file first; after the copy the destination car is shown.
    void CopyButtonClick();
    // The copy dialog's confirmation: the same car on both sides (two empty
    // lists included) is refused with a message owned by the dialog.
    bool CopyChoiceAccepted(const TCopyChoice& choice);
    // The watched file changed on disk, or the main window became the
    // active window: the window looks at its file again (FollowFile). While
    // a dialog or a message of the window is open, the look waits until it
    // has closed.
    void FileChanged();
    void WindowActivated();
    // The close box, or any other close of the main window: true when the
    // window may close, which with values typed and not saved the user is
    // asked first.
    bool CloseRequested();
    // A character typed into a value edit: true when it is taken.
    bool EditKeyPress(char32_t key) const;

    // Operations.
    void ShowRecord(int index);
    void EnableEditing();
    // Disables editing and clears the fields: the state of no records.
    void DisableEditing();
    // The 24 edit texts and 2 check states the view holds.
    TFormContents FormContents() const;
    void SetFormContents(const TFormContents& contents);

    const TEditor& Editor() const { return Model; }
    // The car shown, a position in the car list; -1 when no records are held.
    int CurrentCar() const { return Car; }
    char DecimalSeparator() const { return Model.DecimalSeparator; }
    // The window that owns the messages shown now.
    TFormWindow InputWindow() const { return MessageOwner; }
    // The name the open dialog offers: the one last chosen in it.
    const std::string& OfferedFileName() const { return OfferedFile; }

    // TUserDialogs: messages of either kind are plain messages.
    void ShowMessage(TMessageKind kind, const std::string& text) override;
    // The text and the system's reason, "<text>: <reason>".
    void ShowFileError(const std::string& text, const std::string& reason) override;
    bool AskYesNo(const std::string& question) override;
    // The car list emptied, editing disabled and the fields cleared.
    void RecordsDropped() override;
    // The view shows that the window waits until the next message or
    // question, or the end of the handler.
    void WaitingForOtherRun() override;

private:
    // Fills the car list from the records, shows car `car` (the first when
    // there is no such car), gives the car list the focus and watches the
    // file; without records, nothing is shown or watched.
    void ShowLoadedRecords(int car = 0);
    // Opens `path` as the open dialog's choice: it becomes the name offered next.
    void OpenChosen(const std::string& path);
    // Reads the file again and shows it as it is now: every value the user
    // has not typed over takes its new value, typed values stay. False when
    // the car shown is no longer where it was: that is said, and the cars
    // are listed afresh. A file that cannot be read now changes nothing.
    bool FollowFile();
    // FollowFile now, or once the handler running has ended.
    void Look();
    // True when no value typed for the car shown would be lost, or the user
    // agrees to lose them.
    bool TypedValuesMayGo();
    // Ends what WaitingForOtherRun showed.
    void EndWaiting();
    // After the outermost handler: the wait ends and a look put off is taken.
    void HandlerEnded();
    template <typename Handler>
    void Handled(Handler handler);

    TEditorView& View;
    TEditor Model;
    int Car = -1;
    // Whether the view shows records; it starts without.
    bool RecordsShown = false;
    TFormWindow MessageOwner = TFormWindow::Main;
    std::string OfferedFile;
    // A handler is running: any dialog or message of the window is open in it.
    bool Handling = false;
    // A look at the file that waits for the handler running to end.
    bool LookPending = false;
    // The view shows that the window waits for another run of the program.
    bool Waiting = false;
};

}  // namespace ombrelux
