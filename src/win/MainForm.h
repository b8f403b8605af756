#pragma once

#include <windows.h>
#include <shellapi.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "DialogWindow.h"
#include "FileWatch.h"
#include "data/FieldCatalogue.h"
#include "form/EditorView.h"

namespace ombrelux {

class TEditorForm;
class TAboutForm;
class TCopyForm;
struct TAccessibleText;

// The editor's main window on the Windows API: the menu, the tool bar with
// the car list and the Save and Copy buttons, and the value group box with
// the 24 value edits, each after its caption, and the 2 drive-flag check
// boxes. It is
// the presenter's view: its events go to the TEditorForm given by Attach,
// which tells it what to show. The copy dialog and the about box are its own.
class TMainForm : public TDialogWindow, public TEditorView {
public:
    TMainForm();
    ~TMainForm() override;

    // The presenter that takes the window's events from now on.
    void Attach(TEditorForm& form) { Form = &form; }

    // Shows the window, centred on the desktop; the presenter moves the focus.
    void Show();

    HMENU MainMenu = nullptr;
    HWND CarNameBox = nullptr;
    HWND SaveButton = nullptr;
    HWND CopyButton = nullptr;
    HWND GroupBox1 = nullptr;
    // By field order (ValueFields, ValueFieldLayouts).
    std::array<HWND, ValueFieldCount> Labels{};
    std::array<HWND, ValueFieldCount> Edits{};
    HWND CheckBoxRWDonoff = nullptr;
    HWND CheckBoxFWDonoff = nullptr;
    HWND Hints = nullptr;

    // The about box and the copy dialog, made when first asked for: each
    // is a window with its controls that the start need not wait for.
    TAboutForm& AboutForm();
    TCopyForm& CopyForm();

    // Menu commands and control identifiers.
    enum : int {
        OpenMenu = 101,
        ExitMenu,
        AboutMenu,
        CarNameBoxId = 201,
        SaveButtonId,
        CopyButtonId,
        GroupBox1Id,
        CheckBoxRWDonoffId,
        CheckBoxFWDonoffId,
        FirstEditId = 301,
        FirstLabelId = 401,
    };

    // The control of field `field` (catalogue position): an edit or a check box.
    HWND FieldControl(int field) const;
    HWND Control(const TMainControl& control) const;

    // TEditorView.
    void SetCarList(const std::vector<std::string>& texts) override;
    void SelectCar(int index) override;
    void SetFieldText(int field, const std::string& text, int maxLength) override;
    std::string FieldText(int field) const override;
    void SetChecked(int field, bool checked) override;
    bool Checked(int field) const override;
    void EnableEditing(bool enabled) override;
    void FocusControl(const TMainControl& control) override;
    std::optional<std::string> AskFileName(const std::string& offered) override;
    std::optional<TCopyChoice> AskCopyCars(const std::vector<std::string>& cars, const TCopyChoice& start,
                                           const TCopyChoiceCheck& check) override;
    void ShowMessage(TFormWindow owner, const std::string& text) override;
    void ShowError(TFormWindow owner, const std::string& text) override;
    bool AskYesNo(TFormWindow owner, const std::string& question) override;
    // The window that stands for `owner`.
    HWND Owner(TFormWindow owner) const;
    // The files of a drop from Explorer, in its order; the drop is released.
    static std::vector<std::string> DroppedFiles(HDROP drop);
    void ShowAbout() override;
    // Posts WM_CLOSE, which asks the presenter once the command that closes
    // has ended, as the close box's does.
    void Close() override;
    // The file is looked at every WatchPeriod milliseconds.
    void WatchFile(const std::string& path) override;
    void ShowWaiting(bool waiting) override;
    static constexpr UINT WatchPeriod = 500;

protected:
    // The open dialog offering `offered`: the chosen name as Windows gives it
    // (UTF-16), or nothing when it was cancelled. AskFileName hands it on as
    // UTF-8.
    virtual std::optional<std::wstring> ExecuteOpenDialog(const std::wstring& offered);

    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CreateMenu();
    // Makes a control of the main window (with its caption, where it has one).
    void CreateControl(const TMainControl& control);
    // The hint of a control, added by FinishControls, and what screen readers read of it.
    void Describe(HWND control, const TAccessibleText& accessible, long role = 0);
    // What the window needs only once it is shown: the hints, and no input
    // method in the value edits.
    void FinishControls();
    static constexpr UINT FinishMessage = WM_APP + 1;
    // The window was activated: the presenter hears of it once Windows has
    // finished the activation, as it may show a message, and a message box
    // opened while the window is being activated does not become active.
    static constexpr UINT ActivatedMessage = WM_APP + 2;
    static constexpr UINT_PTR WatchTimer = 1;
    void Command(int id, int notification);
    // The typing rule on a value edit: WM_CHAR of a character the presenter
    // refuses does not reach the edit.
    static LRESULT CALLBACK EditProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                          DWORD_PTR form);
    // The wheel picks a car only in the car list that has the focus: Windows
    // sends the wheel to the window under the mouse, and a notch over the
    // list while typing in an edit would drop the typed values.
    // F10 or Alt pressed and released alone in the car list opens the menu
    // bar, as in every other control: Wine's drop-down list keeps those keys
    // from the default handling that does it.
    static LRESULT CALLBACK CarListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                             DWORD_PTR form);

    TEditorForm* Form = nullptr;
    std::vector<std::pair<HWND, std::string_view>> PendingHints;
    std::unique_ptr<TAboutForm> About;
    std::unique_ptr<TCopyForm> Copy;
    TFileWatch Watched;
    // The cursor shown before a wait began; none while the window does not wait.
    std::optional<HCURSOR> CursorBeforeWait;
    // F10 or Alt pressed in the car list with no other key since: the key
    // whose release opens the menu bar; 0 for none.
    WPARAM MenuKey = 0;
};

// The decimal separator of the user's locale, as the editor's number texts
// use it: a single ASCII character, else the full stop.
char LocaleDecimalSeparator();

}  // namespace ombrelux
