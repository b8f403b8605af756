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
            PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        Dispatch(message);
    }
    return true;
}

}  // namespace ombrelux::test
