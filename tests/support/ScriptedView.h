#pragma once

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/FieldCatalogue.h"
#include "form/EditorForm.h"
#include "form/EditorView.h"

namespace ombrelux::test {

// The length limits of the value edits in a window without a file.
std::array<int, ValueFieldCount> CatalogueMaxLengths();

// A window without a toolkit for the presenter: it holds what a window
// would show, answers the dialogs from a script and records every message,
// question and error, in order.
class TScriptedView : public TEditorView {
public:
    // What the window shows.
    std::vector<std::string> CarList;
    int SelectedCar = -1;
    std::array<std::string, ValueFieldCount> Texts;
    std::array<int, ValueFieldCount> MaxLengths = CatalogueMaxLengths();
    bool RWDChecked = false;
    bool FWDChecked = false;
    bool EditingEnabled = false;  // a view starts disabled
    int AboutShowings = 0;
    bool Closed = false;  // a close the presenter allowed
    std::string Watched;  // the file WatchFile was given last
    // What ShowWaiting was told, in order.
    std::vector<bool> Waiting;
    // How many times the window was asked to close (Close), and allowed to.
    int CloseRequests = 0;
    // Messages as they are, questions prefixed with "? ", errors with "! ".
    std::vector<std::string> Shown;
    // How many cars the list showed behind each of them.
    std::vector<std::size_t> CarsBehindShown;

    // The script. An empty list answers Cancel, No, Cancel.
    std::deque<std::optional<std::string>> FileAnswers;  // nothing stands for Cancel
    std::deque<bool> Answers;
    // Runs while a question is open, before it is answered: what the user
    // does meanwhile in another window.
    std::function<void()> WhileAsked;
    // One entry for each showing of the copy dialog: the pairs the user
    // confirms in turn; when the last one is refused, the user cancels.
    std::deque<std::vector<TCopyChoice>> CopyAnswers;
    // The entries that each showing of the copy dialog offered.
    std::vector<std::vector<std::string>> CopyLists;
    // Where each showing of the copy dialog started its lists.
    std::vector<TCopyChoice> CopyStarts;
    // The names each showing of the open dialog offered.
    std::vector<std::string> Offered;
    // The control that has the focus; nothing until the presenter sets it.
    std::optional<TMainControl> Focus;
    // The window that owned each entry of Shown.
    std::vector<TFormWindow> Owners;
    // How many times the presenter changed what the view shows; a view in
    // the state of no file receives nothing at the start.
    int Updates = 0;

    // The presenter the edits ask about typed characters, and a close about
    // typed values.
    TEditorForm* Presenter = nullptr;
    // Replaces an edit's text as a user does: selects all, then types `keys`,
    // each through the presenter's typing rule and the edit's length limit;
    // a backspace (8) deletes the last character.
    void TypeInto(int field, std::u32string_view keys);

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
    void ShowAbout() override;
    void Close() override;
    void WatchFile(const std::string& path) override;
    void ShowWaiting(bool waiting) override;
};

}  // namespace ombrelux::test
