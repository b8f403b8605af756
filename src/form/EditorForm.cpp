#include "form/EditorForm.h"

#include <algorithm>
#include <utility>

#include "data/FieldCatalogue.h"
#include "data/VehicleFormat.h"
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
    const bool outermost = !Handling;
    {
        struct THandling {
            bool& Flag;
            bool Was;
            explicit THandling(bool& flag) : Flag(flag), Was(flag) { Flag = true; }
            ~THandling() { Flag = Was; }
        } handling(Handling);
        try {
            handler();
        } catch (...) {
            EndWaiting();
            View.ShowError(MessageOwner, ErrorDisplayText(ErrorMessage(std::current_exception())));
        }
    }
    if (outermost) HandlerEnded();
}

void TEditorForm::HandlerEnded() {
    EndWaiting();
    // Taken here, outside every modal loop of the handler that put it off.
    if (LookPending) {
        LookPending = false;
        Handled([this] { FollowFile(); });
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
        if (!path) return;
        OfferedFile = *path;
        if (TypedValuesMayGo()) OpenChosen(*path);
    });
}

void TEditorForm::FilesDropped(const std::vector<std::string>& paths) {
    // A drop handled inside a dialog's own message loop would load another
    // file under the dialog that works on this one.
    if (paths.empty() || Handling) return;
    Handled([this, &paths] {
        if (TypedValuesMayGo()) OpenChosen(paths.front());
    });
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
        if (!TypedValuesMayGo()) {
            View.SelectCar(Car);
            return;
        }
        Car = index;
        ShowRecord(index);
    });
}

void TEditorForm::SaveButtonClick() {
    Handled([this] {
        if (!Model.IsValidIndex(Car) || !FollowFile()) return;
        // A write refused because another program changed the file, or cut
        // short, leaves a file the window has not seen yet.
        if (!Model.SaveCommand(Car, FormContents()).Saved) FollowFile();
    });
}

void TEditorForm::CopyButtonClick() {
    Handled([this] {
        if (!FollowFile()) return;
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
        if (!TypedValuesMayGo()) return;
        Model.CopyCommand(choice->Source, choice->Destination);
        ShowLoadedRecords(choice->Destination);
    });
}

bool TEditorForm::CopyChoiceAccepted(const TCopyChoice& choice) {
    bool accepted = false;
    Handled([this, &choice, &accepted] { accepted = Model.CopyPairAccepted(choice.Source, choice.Destination); });
    return accepted;
}

void TEditorForm::FileChanged() { Look(); }

void TEditorForm::WindowActivated() { Look(); }

void TEditorForm::Look() {
    // A look inside a modal loop would change the picture under the dialog
    // that works on it.
    if (Handling) {
        LookPending = true;
        return;
    }
    Handled([this] { FollowFile(); });
}

bool TEditorForm::CloseRequested() {
    bool allowed = false;
    Handled([this, &allowed] { allowed = TypedValuesMayGo(); });
    return allowed;
}

bool TEditorForm::TypedValuesMayGo() {
    if (!RecordsShown || !Model.IsValidIndex(Car) || !Model.FormChangesRecord(Car, FormContents())) return true;
    return AskYesNo(DiscardTypedQuestion(Model.ListTexts()[static_cast<std::size_t>(Car)]));
}

namespace {

// Whether record `car` of `now` is the record of `before`: at the same
// offset, with the same length field and name.
bool SamePlace(const TRecordSet& before, const TRecordSet& now, int car) {
    const auto at = static_cast<std::size_t>(car);
    if (car >= now.RecordCount || now.RecordOffsets[at] != before.RecordOffsets[at]) return false;
    const auto& was = before.Records[at].Bytes;
    return std::equal(was.begin(), was.begin() + RecordBodyOffset, now.Records[at].Bytes.begin());
}

}  // namespace

bool TEditorForm::FollowFile() {
    if (!RecordsShown || !Model.IsValidIndex(Car)) return true;
    const TFormContents shown = FormContents();
    const std::optional<TRecordSet> before = Model.Reread();
    // The next write tells why the file cannot be read.
    if (!before) return true;
    const auto car = static_cast<std::size_t>(Car);
    if (!SamePlace(*before, Model.RecordSet(), Car)) {
        ShowLoadedRecords();
        ShowMessage(TMessageKind::Information, CarMovedMessage(Model.FileName, before->ListTexts[car]));
        return false;
    }
    if (Model.ListTexts() != before->ListTexts) {
        View.SetCarList(Model.ListTexts());
        View.SelectCar(Car);
    }
    // A value whose text is still that of the record as it was is not typed
    // over: it shows the file. Any other is the user's, kept for the save.
    const TFormContents was = ombrelux::FormShowing(before->Records[car], Model.DecimalSeparator);
    const TFormContents now = Model.FormShowing(Car);
    for (std::size_t field = 0; field < now.Texts.size(); ++field) {
        const std::string& text = now.Texts[field];
        if (shown.Texts[field] == was.Texts[field] && text != was.Texts[field])
            View.SetFieldText(static_cast<int>(field), text, FieldMaxLength(static_cast<int>(field), text));
    }
    if (shown.RWDChecked == was.RWDChecked && now.RWDChecked != was.RWDChecked)
        View.SetChecked(RWDField, now.RWDChecked);
    if (shown.FWDChecked == was.FWDChecked && now.FWDChecked != was.FWDChecked)
        View.SetChecked(FWDField, now.FWDChecked);
    return true;
}

bool TEditorForm::EditKeyPress(char32_t key) const { return ValueKeyAccepted(key, Model.DecimalSeparator); }

void TEditorForm::ShowLoadedRecords(int car) {
    if (Model.RecordCount() == 0) {
        // A load's RecordsDropped left nothing on show; a file read again
        // without records takes down what showed it.
        RecordsDropped();
        View.WatchFile({});
        return;
    }
    if (!Model.IsValidIndex(car)) car = 0;
    View.SetCarList(Model.ListTexts());
    EnableEditing();
    RecordsShown = true;
    Car = car;
    View.SelectCar(car);
    ShowRecord(car);
    View.FocusControl({TControlKind::CarList});
    View.WatchFile(Model.FileName);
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

void TEditorForm::ShowMessage(TMessageKind, const std::string& text) {
    EndWaiting();
    View.ShowMessage(MessageOwner, text);
}

void TEditorForm::ShowFileError(const std::string& text, const std::string& reason) {
    ShowMessage(TMessageKind::Error, FileErrorText(text, reason));
}

bool TEditorForm::AskYesNo(const std::string& question) {
    EndWaiting();
    return View.AskYesNo(MessageOwner, question);
}

void TEditorForm::WaitingForOtherRun() {
    Waiting = true;
    View.ShowWaiting(true);
}

void TEditorForm::EndWaiting() {
    if (!Waiting) return;
    Waiting = false;
    View.ShowWaiting(false);
}

void TEditorForm::RecordsDropped() {
    Car = -1;
    // A view without records shows nothing that needs taking down.
    if (!RecordsShown) return;
    RecordsShown = false;
    View.SetCarList({});
    DisableEditing();
}

}  // namespace ombrelux
