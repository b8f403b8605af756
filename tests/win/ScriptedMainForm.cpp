#include "ScriptedMainForm.h"

#include <stdexcept>

namespace ombrelux::test {

std::optional<TCopyChoice> TScriptedMainForm::AskCopyCars(const std::vector<std::string>& cars,
                                                          const TCopyChoiceCheck& check) {
    CopyCars = cars;
    for (const TCopyChoice& choice : CopyAnswers)
        if (check(choice)) return choice;
    return std::nullopt;
}

void TScriptedMainForm::ShowMessage(const std::string& text) { Messages.push_back(text); }

void TScriptedMainForm::ShowError(const std::string& text) { Errors.push_back(text); }

bool TScriptedMainForm::AskYesNo(const std::string& question) {
    Questions.push_back(question);
    if (YesNoAnswers.empty()) throw std::logic_error("unexpected question: " + question);
    const bool answer = YesNoAnswers.front();
    YesNoAnswers.pop_front();
    return answer;
}

}  // namespace ombrelux::test
