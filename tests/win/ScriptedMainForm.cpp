/*
 * Drives the main window in tests without anyone at the screen: the overridden dialogs record what
 * they were asked and answer from lists that the test fills beforehand. The free functions supply
 * what Windows would: a drop block, a change of foreground window and a message loop.
 * RunMessagesUntil waits for input and hands it to ProcessMessages until its condition holds or
 * the time is up.
 */
#include "ScriptedMainForm.h"

#include <shlobj.h>

#include <algorithm>
#include <stdexcept>

namespace ombrelux::test {

std::optional<TCopyChoice> TScriptedMainForm::AskCopyCars(const std::vector<std::string>& cars, const TCopyChoice&,
                                                          const TCopyChoiceCheck& check) {
    CopyCars = cars;
    for (const TCopyChoice& choice : CopyAnswers)
        if (check(choice)) return choice;
    return std::nullopt;
}

void TScriptedMainForm::ShowMessage(TFormWindow, const std::string& text) { Messages.push_back(text); }

void TScriptedMainForm::ShowError(TFormWindow, const std::string& text) { Errors.push_back(text); }

bool TScriptedMainForm::AskYesNo(TFormWindow, const std::string& question) {
    Questions.push_back(question);
    // A question the script has no answer for ends the test at once; it is already in Questions by
    // then.
    if (YesNoAnswers.empty()) throw std::logic_error("unexpected question: " + question);
    const bool answer = YesNoAnswers.front();
    YesNoAnswers.pop_front();
    return answer;
}

HGLOBAL ExplorerDrop(const std::vector<std::wstring>& names) {
    std::wstring list;
    for (const std::wstring& name : names) list += name + L'\0';
    list += L'\0';
    const HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
    // The names begin right behind the header. For {"a", "bc"} the list has 2 + 3 + 1 = 6 wide
    // characters.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::copy(list.begin(), list.end(), reinterpret_cast<wchar_t*>(drop + 1));
    GlobalUnlock(block);
    return block;
}

bool ProcessMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // PM_REMOVE took WM_QUIT out of the queue; posting it again lets an outer loop end
            // too, with the same exit code.
            PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        Dispatch(message);
    }
    return true;
}

bool RunMessagesUntil(const std::function<bool()>& done, DWORD milliseconds) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    while (!done()) {
        const ULONGLONG now = GetTickCount64();
        if (now >= end) return false;
        // Sleeps no longer than the time left. MWMO_INPUTAVAILABLE also wakes it for input already
        // seen but still queued.
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(end - now), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (!ProcessMessages()) return done();
    }
    return true;
}

HWND MakeOtherProgramWindow() {
    HWND other = CreateWindowExW(0, L"Static", L"Another program", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    if (other == nullptr) throw std::runtime_error("no window of another program");
    return other;
}

void ActivateAfter(HWND other, HWND window) {
    ShowWindow(other, SW_SHOW);
    SetForegroundWindow(other);
    SetForegroundWindow(window);
    ShowWindow(other, SW_HIDE);
}

}  // namespace ombrelux::test
