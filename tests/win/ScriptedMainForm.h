#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "MainForm.h"

namespace ombrelux::test {

// The real main window whose open dialog, copy dialog, backup question and
// message boxes answer from a script and record what they were asked, so
// that a test drives the window through its controls without blocking.
class TScriptedMainForm : public TMainForm {
public:
    // The open dialog's answer as Windows gives it; nothing is a cancel.
    std::optional<std::wstring> FileAnswer;
    // Answers of the backup question, in turn; the questions asked.
    std::deque<bool> YesNoAnswers;
    std::vector<std::string> Questions;
    // The copy dialog: each pair is confirmed in turn until one is
    // accepted; when none is, the dialog is cancelled.
    std::vector<TCopyChoice> CopyAnswers;
    std::vector<std::string> CopyCars;
    std::vector<std::string> Messages;
    std::vector<std::string> Errors;

    std::optional<TCopyChoice> AskCopyCars(const std::vector<std::string>& cars, const TCopyChoice& start,
                                           const TCopyChoiceCheck& check) override;
    void ShowMessage(TFormWindow owner, const std::string& text) override;
    void ShowError(TFormWindow owner, const std::string& text) override;
    bool AskYesNo(TFormWindow owner, const std::string& question) override;

protected:
    std::optional<std::wstring> ExecuteOpenDialog(const std::wstring&) override { return FileAnswer; }
};

// A drop from Explorer as the shell hands it to a window with WM_DROPFILES:
// a DROPFILES block of wide names, each ended by a NUL, the list by another.
// The window that takes it frees it.
HGLOBAL ExplorerDrop(const std::vector<std::wstring>& names);

// Handles the messages waiting in the queue, as the program's loop would;
// false when WM_QUIT was among them (posted again).
bool ProcessMessages();

// Runs the program's loop until `done` gives true or `milliseconds` have
// passed: whether it did.
bool RunMessagesUntil(const std::function<bool()>& done, DWORD milliseconds);

// A visible top-level window of another program's kind: no form of ours.
HWND MakeOtherProgramWindow();
// Makes `other` the foreground window, then `window` again, as a click on
// each does: both get WM_ACTIVATE. `other` is hidden afterwards.
void ActivateAfter(HWND other, HWND window);

}  // namespace ombrelux::test
