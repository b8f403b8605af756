/*
 * Plays the user's side of the dialogs; a question goes into Shown without an entry in Kinds, so
 * one index does not serve both.
 */
#include "support/ScriptedDialogs.h"

namespace ombrelux::test {

void TScriptedDialogs::ShowMessage(TMessageKind kind, const std::string& text) {
    Shown.push_back(text);
    Kinds.push_back(kind);
}

bool TScriptedDialogs::AskYesNo(const std::string& question) {
    Shown.push_back("? " + question);
    if (Answers.empty()) return false;
    const bool answer = Answers.front();
    Answers.pop_front();
    return answer;
}

}  // namespace ombrelux::test
