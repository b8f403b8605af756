#include "form/EditorForm.h"

#include <algorithm>
#include <utility>

#include "data/FieldCatalogue.h"
#include "form/FieldLayout.h"
#include "form/FormTexts.h"
#include "platform/Exception.h"

namespace ombrelux {

bool ValueKeyAccepted(char32_t key, char decimalSeparator) {
    constexpr char32_t Backspace = 8;
    const bool digit = key >= U'0' && key <= U'9';
    return digit || key == U'.' || key == Backspace || key == static_cast<unsigned char>(decimalSeparator);
}

int FieldMaxLength(int field, const std::string& text) {
    int units = 0;
    for (const char byte : text) {
        const auto code = static_cast<unsigned char>(byte);
        // A lead byte starts a character; one of four bytes lies beyond the
        // 16-bit range and takes two units.
        if ((code & 0xC0) != 0x80) units += code >= 0xF0 ? 2 : 1;
    }
    return std::max(ValueFieldLayouts[static_cast<std::size_t>(field)].MaxLength, units);
}

std::vector<TMainControl> MainTabOrder() {
    std::vector<std::pair<int, int>> group;  // tab order, field
    for (int field = 0; field < ValueFieldCount; ++field)
        group.emplace_back(ValueFieldLayouts[static_cast<std::size_t>(field)].EditTabOrder, field);
    group.emplace_back(FlagFieldLayouts[RWDFlag].TabOrder, RWDField);
    group.emplace_back(FlagFieldLayouts[FWDFlag].TabOrder, FWDField);
    std::sort(group.begin(), group.end());

    std::vector<TMainControl> order{{TControlKind::CarList}, {TControlKind::SaveButton}, {TControlKind::CopyButton}};
    for (const auto& entry : group) order.push_back({TControlKind::Field, entry.second});
    return order;
}

char EditorDecimalSeparator(const std::string& localeSeparator) {
    if (localeSeparator.size() == 1 && static_cast<unsigned char>(localeSeparator.front()) < 0x80)
        return localeSeparator.front();
    return '.';
}

std::string ErrorDisplayText(const std::string& message) {
    // The last byte of a character of several bytes is above 0x7F, as is
    // the character's code.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + '.';
    return message;
}

std::string ErrorMessage(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return {};
    }
}

TEditorForm::TEditorForm(TEditorView& view, char decimalSeparator, TFileSystem& files)
    : View(view), Model(*this, files) {
    Model.DecimalSeparator = decimalSeparator;
}

template <typename Handler>
void TEditorForm::Handled(Handler handler) {
    struct THandling {
        bool& Flag;
        bool Was;
        explicit THandling(bool& flag) : Flag(flag), Was(flag) { Flag = true; }
        ~THandling() { Flag = Was; }
    } handling(Handling);
    try {
        handler();
    } catch (...) {
        View.ShowError(MessageOwner, ErrorDisplayText(ErrorMessage(std::current_exception())));
    }
}

void TEditorForm::OpenChosen(const std::string& path) {
    OfferedFile = path;
    Model.OpenFile(path);
    ShowLoadedRecords();
}

void TEditorForm::Start(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return;
    Handled([this, &arguments] { OpenChosen(arguments.front()); });
}

void TEditorForm::OpenMenuClick() {
    Handled([this] {
        const std::optional<std::string> path = View.AskFileName(OfferedFile);
        if (path) OpenChosen(*path);
    });
}

void TEditorForm::FilesDropped(const std::vector<std::string>& paths) {
    // A drop handled inside a dialog's own message loop would load another
    // file under the dialog that works on this one.
    if (paths.empty() || Handling) return;
    Handled([this, &paths] { OpenChosen(paths.front()); });
}

void TEditorForm::ExitMenuClick() {
    Handled([this] { View.Close(); });
}

void TEditorForm::AboutMenuClick() {
    Handled([this] { View.ShowAbout(); });
}

void TEditorForm::CarNameBoxClick(int index) {
    Handled([this, index] {
        if (!Model.IsValidIndex(index)) return;
        Car = index;
        ShowRecord(index);
    });
}

void TEditorForm::SaveButtonClick() {
    Handled([this] {
        if (Model.IsValidIndex(Car)) Model.SaveCommand(Car, FormContents());
    });
}

void TEditorForm::CopyButtonClick() {
    Handled([this] {
        const TCopyChoiceCheck check = [this](const TCopyChoice& choice) { return CopyChoiceAccepted(choice); };
        const std::vector<std::string> cars = Model.ListTexts();
        // Each showing starts on the first car on both sides.
        const TCopyChoice start = cars.empty() ? TCopyChoice{} : TCopyChoice{0, 0};
        std::optional<TCopyChoice> choice;
        {
            // The dialog's messages are its own while it is open.
            struct TDialogOpen {
                TFormWindow& Owner;
                explicit TDialogOpen(TFormWindow& owner) : Owner(owner) { Owner = TFormWindow::Copy; }
                ~TDialogOpen() { Owner = TFormWindow::Main; }
            } open(MessageOwner);
            choice = View.AskCopyCars(cars, start, check);
        }
        if (!choice || !Model.IsValidIndex(choice->Source) || !Model.IsValidIndex(choice->Destination)) return;
        Model.CopyCommand(choice->Source, choice->Destination);
        ShowLoadedRecords();
    });
}

bool TEditorForm::CopyChoiceAccepted(const TCopyChoice& choice) {
    bool accepted = false;
    Handled([this, &choice, &accepted] { accepted = Model.CopyPairAccepted(choice.Source, choice.Destination); });
    return accepted;
}

void TEditorForm::FileChanged() {}

void TEditorForm::WindowActivated() {}

bool TEditorForm::CloseRequested() { return true; }

bool TEditorForm::EditKeyPress(char32_t key) const { return ValueKeyAccepted(key, Model.DecimalSeparator); }

void TEditorForm::ShowLoadedRecords() {
    // Without records the load's RecordsDropped left nothing on show.
    if (Model.RecordCount() == 0) return;
    View.SetCarList(Model.ListTexts());
    EnableEditing();
    RecordsShown = true;
    Car = 0;
    View.SelectCar(0);
    ShowRecord(0);
    View.FocusControl({TControlKind::CarList});
}

void TEditorForm::ShowRecord(int index) { SetFormContents(Model.FormShowing(index)); }

void TEditorForm::EnableEditing() { View.EnableEditing(true); }

void TEditorForm::DisableEditing() {
    View.EnableEditing(false);
    SetFormContents({});
}

TFormContents TEditorForm::FormContents() const {
    TFormContents contents;
    for (int field = 0; field < ValueFieldCount; ++field)
        contents.Texts[static_cast<std::size_t>(field)] = View.FieldText(field);
    contents.RWDChecked = View.Checked(RWDField);
    contents.FWDChecked = View.Checked(FWDField);
    return contents;
}

void TEditorForm::SetFormContents(const TFormContents& contents) {
    for (int field = 0; field < ValueFieldCount; ++field) {
        const std::string& text = contents.Texts[static_cast<std::size_t>(field)];
        View.SetFieldText(field, text, FieldMaxLength(field, text));
    }
    View.SetChecked(RWDField, contents.RWDChecked);
    View.SetChecked(FWDField, contents.FWDChecked);
}

void TEditorForm::ShowMessage(TMessageKind, const std::string& text) { View.ShowMessage(MessageOwner, text); }

bool TEditorForm::AskYesNo(const std::string& question) { return View.AskYesNo(MessageOwner, question); }

void TEditorForm::RecordsDropped() {
    Car = -1;
    // A view without records shows nothing that needs taking down.
    if (!RecordsShown) return;
    RecordsShown = false;
    View.SetCarList({});
    DisableEditing();
}

}  // namespace ombrelux
