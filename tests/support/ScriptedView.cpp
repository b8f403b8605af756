/*
 * Stands in for the editor window and the user in front of it. The setters for the list, the
 * fields, the checks and the editing state store what a window would show and add to Updates; the
 * dialog calls record themselves first and then take the front entry of their answer queue.
 * TypeInto and Close go the other way, into the presenter, and throw while Presenter is not set.
 * Shown, Owners and CarsBehindShown grow together, so one index fits all three.
 */
#include "support/ScriptedView.h"

#include <stdexcept>

#include "form/FieldLayout.h"

namespace ombrelux::test {

namespace {

// The UTF-8 bytes of one character.
std::string Utf8(char32_t c) {
    std::string bytes;
    if (c < 0x80) {
        bytes += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+010D, for example, gives 0xC0 | 4 and 0x80 | 0x0D, the bytes C4 8D.
        bytes += static_cast<char>(0xC0 | (c >> 6));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        bytes += static_cast<char>(0xE0 | (c >> 12));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (c >> 18));
        bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
    return bytes;
}

}  // namespace

std::array<int, ValueFieldCount> CatalogueMaxLengths() {
    std::array<int, ValueFieldCount> limits{};
    for (int field = 0; field < ValueFieldCount; ++field)
        limits[static_cast<std::size_t>(field)] = ValueFieldLayouts[static_cast<std::size_t>(field)].MaxLength;
    return limits;
}

void TScriptedView::TypeInto(int field, std::u32string_view keys) {
    if (Presenter == nullptr) throw std::logic_error("TScriptedView::TypeInto needs the presenter");
    const auto index = static_cast<std::size_t>(field);
    // Starting empty is the select-all: the old text neither counts against the limit nor can be
    // reached by a backspace.
    std::u32string typed;
    for (const char32_t key : keys) {
        // A backspace has to pass the typing rule too, or it deletes nothing.
        if (!Presenter->EditKeyPress(key)) continue;
        if (key == 8) {
            if (!typed.empty()) typed.pop_back();
        } else if (static_cast<int>(typed.size()) < MaxLengths[index]) {
            // The limit counts characters, not UTF-8 bytes, so a two-byte letter takes one place.
            typed += key;
        }
    }
    // The edit changes only after the last key; a FieldText call made while the keys are tested
    // still returns the old text.
    Texts[index].clear();
    for (const char32_t c : typed) Texts[index] += Utf8(c);
}

void TScriptedView::SetCarList(const std::vector<std::string>& texts) {
    ++Updates;
    CarList = texts;
    // A new list drops the selection, so SelectCar has to follow SetCarList for a selection to
    // last.
    SelectedCar = -1;
}

void TScriptedView::SelectCar(int index) {
    ++Updates;
    SelectedCar = index;
}

void TScriptedView::SetFieldText(int field, const std::string& text, int maxLength) {
    ++Updates;
    Texts[static_cast<std::size_t>(field)] = text;
    MaxLengths[static_cast<std::size_t>(field)] = maxLength;
}

std::string TScriptedView::FieldText(int field) const { return Texts[static_cast<std::size_t>(field)]; }

// Any field other than RWDField lands on the FWD box, here and in Checked.
void TScriptedView::SetChecked(int field, bool checked) {
    ++Updates;
    (field == RWDField ? RWDChecked : FWDChecked) = checked;
}

bool TScriptedView::Checked(int field) const { return field == RWDField ? RWDChecked : FWDChecked; }

void TScriptedView::EnableEditing(bool enabled) {
    ++Updates;
    EditingEnabled = enabled;
}

void TScriptedView::FocusControl(const TMainControl& control) { Focus = control; }

std::optional<std::string> TScriptedView::AskFileName(const std::string& offered) {
    Offered.push_back(offered);
    if (FileAnswers.empty()) return std::nullopt;
    std::optional<std::string> answer = FileAnswers.front();
    FileAnswers.pop_front();
    return answer;
}

std::optional<TCopyChoice> TScriptedView::AskCopyCars(const std::vector<std::string>& cars, const TCopyChoice& start,
                                                      const TCopyChoiceCheck& check) {
    CopyLists.push_back(cars);
    CopyStarts.push_back(start);
    if (CopyAnswers.empty()) return std::nullopt;
    // The copy must come before pop_front, which destroys the entry that the loop below walks.
    const std::vector<TCopyChoice> confirmations = CopyAnswers.front();
    CopyAnswers.pop_front();
    // Stops at the first pair the check accepts: if the first of two is refused and the second
    // accepted, check runs twice and the second is returned.
    for (const TCopyChoice& choice : confirmations)
        if (check(choice)) return choice;
    return std::nullopt;
}

void TScriptedView::ShowMessage(TFormWindow owner, const std::string& text) {
    Owners.push_back(owner);
    Shown.push_back(text);
    CarsBehindShown.push_back(CarList.size());
}

void TScriptedView::ShowError(TFormWindow owner, const std::string& text) {
    Owners.push_back(owner);
    Shown.push_back("! " + text);
    CarsBehindShown.push_back(CarList.size());
}

bool TScriptedView::AskYesNo(TFormWindow owner, const std::string& question) {
    Owners.push_back(owner);
    Shown.push_back("? " + question);
    CarsBehindShown.push_back(CarList.size());
    // Runs after the question is recorded but before Answers is looked at, so the callback can
    // still queue the answer to this very question.
    if (WhileAsked) WhileAsked();
    if (Answers.empty()) return false;
    const bool answer = Answers.front();
    Answers.pop_front();
    return answer;
}

void TScriptedView::ShowAbout() { ++AboutShowings; }

void TScriptedView::Close() {
    // As a window closes: through the presenter, which may keep it open.
    ++CloseRequests;
    if (Presenter == nullptr) throw std::logic_error("TScriptedView::Close needs the presenter");
    // A refusal leaves Closed as it was, while CloseRequests has counted the attempt already.
    if (Presenter->CloseRequested()) Closed = true;
}

void TScriptedView::WatchFile(const std::string& path) { Watched = path; }

void TScriptedView::ShowWaiting(bool waiting) { Waiting.push_back(waiting); }

}  // namespace ombrelux::test
