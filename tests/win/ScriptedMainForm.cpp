#include "ScriptedMainForm.h"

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

}  // namespace ombrelux::test
