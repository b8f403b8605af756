#pragma once

#include <deque>
#include <string>
#include <vector>

#include "edit/UserDialogs.h"

namespace ombrelux::test {

// Answers the editor's questions from a script and records everything shown,
// in order: messages as they are, questions prefixed with "? ".
class TScriptedDialogs : public TUserDialogs {
public:
    void ShowMessage(TMessageKind kind, const std::string& text) override;
    bool AskYesNo(const std::string& question) override;

    std::deque<bool> Answers;   // next answers; No when empty
    std::vector<std::string> Shown;
    std::vector<TMessageKind> Kinds;  // the kind of each message shown, in order; questions have none
};

}  // namespace ombrelux::test
