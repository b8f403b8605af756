// What screen readers read of the windows through MSAA: the client object of
// each control as AccessibleObjectFromWindow gives it, asked for the name,
// description, role and state of the control itself (CHILDID_SELF).
//
// Wine's standard objects give buttons, combo boxes and static texts the role
// "client" where Windows' give each its own; those roles are the system's and
// are not checked here. The edit's role is, as Wine gives it as Windows does.

#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>

#include <string>
#include <string_view>
#include <tuple>

#include "ConfirmForm.h"
#include "CopyForm.h"
#include "MainForm.h"
#include "data/FieldCaptions.h"
#include "form/FormTexts.h"

namespace ombrelux::test {
namespace {

VARIANT Self() {
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
}

// The client object of `window`; __uuidof (IID_PPV_ARGS) rather than
// IID_IAccessible, which MinGW's import library of oleacc gives as the
// address of a function stub.
IAccessible* AccessibleOf(HWND window) {
    IAccessible* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, OBJID_CLIENT, IID_PPV_ARGS(&object)))) return nullptr;
    return object;
}

std::string Description(IAccessible* object) {
    BSTR answer = nullptr;
    const std::string text = object->get_accDescription(Self(), &answer) == S_OK ? Narrow(answer) : "";
    SysFreeString(answer);
    return text;
}

// What a screen reader reads of a window; a missing answer stays empty or 0.
struct TAccessibleRead {
    std::string Name, Description;
    long Role = 0, State = 0;
};

TAccessibleRead ReadAccessible(HWND window) {
    TAccessibleRead read;
    IAccessible* object = AccessibleOf(window);
    if (object == nullptr) {
        ADD_FAILURE() << "no accessible object";
        return read;
    }
    BSTR name = nullptr;
    if (object->get_accName(Self(), &name) == S_OK) read.Name = Narrow(name);
    SysFreeString(name);
    read.Description = Description(object);
    for (auto [get, number] : {std::pair{&IAccessible::get_accRole, &read.Role},
                               std::pair{&IAccessible::get_accState, &read.State}}) {
        VARIANT answer{};
        if ((object->*get)(Self(), &answer) == S_OK && answer.vt == VT_I4) *number = answer.lVal;
        VariantClear(&answer);
    }
    object->Release();
    return read;
}

bool IsStatic(HWND window) {
    wchar_t name[32]{};
    return GetClassNameW(window, name, 32) > 0 && lstrcmpiW(name, L"Static") == 0;
}

class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ASSERT_NE(Window.Handle, nullptr) << "no window: the tests need a display (tools/test-windows.sh)";
        Window.Show();
    }
    void TearDown() override { CoUninitialize(); }

    TMainForm Window;
};

TEST_F(AccessibilityTest, EachValueEditIsNamedByItsCaptionMadeJustBeforeItAndDescribedByItsHint) {
    for (int field = 0; field < ValueFieldCount; ++field) {
        HWND edit = Window.Edits[static_cast<std::size_t>(field)];
        const TAccessibleRead read = ReadAccessible(edit);
        EXPECT_EQ(read.Name, FieldCaption(field)) << field;
        EXPECT_EQ(read.Description, ValueEditHints[static_cast<std::size_t>(field)]) << field;
        EXPECT_EQ(read.Role, ROLE_SYSTEM_TEXT) << field;
        // Windows' own rule: an edit is named by the static text before it.
        HWND caption = GetWindow(edit, GW_HWNDPREV);
        EXPECT_TRUE(IsStatic(caption)) << field;
        EXPECT_EQ(WindowText(caption), FieldCaption(field)) << field;
    }
}

TEST_F(AccessibilityTest, EachCheckBoxIsNamedDescribedAndTellsWhetherItIsChecked) {
    Window.EnableEditing(true);
    for (const int field : {RWDField, FWDField}) {
        HWND box = Window.FieldControl(field);
        const TAccessibleRead read = ReadAccessible(box);
        EXPECT_EQ(read.Name, FieldCaption(field)) << field;
        EXPECT_EQ(read.Description, FlagHints[static_cast<std::size_t>(field - ValueFieldCount)]) << field;
        EXPECT_EQ(read.Role, ROLE_SYSTEM_CHECKBUTTON) << field;
        EXPECT_EQ(read.State & STATE_SYSTEM_CHECKED, 0) << field;
        SendMessageW(box, BM_CLICK, 0, 0);
        EXPECT_NE(ReadAccessible(box).State & STATE_SYSTEM_CHECKED, 0) << field;
        SendMessageW(box, BM_CLICK, 0, 0);
        EXPECT_EQ(ReadAccessible(box).State & STATE_SYSTEM_CHECKED, 0) << field;
    }
}

TEST_F(AccessibilityTest, TheCarListAndTheButtonsAreNamedAndDescribed) {
    // The car list is named "Auto" whichever car it shows.
    Window.SetCarList({"fordtco", "miller"});
    Window.SelectCar(1);
    for (const auto& [control, name, description] :
         {std::tuple{Window.CarNameBox, "Auto", MainFormTexts.CarNameBoxHint},
          std::tuple{Window.SaveButton, "Ulož", MainFormTexts.SaveButtonHint},
          std::tuple{Window.CopyButton, "Kopíruj", MainFormTexts.CopyButtonHint}}) {
        const TAccessibleRead read = ReadAccessible(control);
        EXPECT_EQ(read.Name, name);
        EXPECT_EQ(read.Description, description) << name;
    }
}

TEST_F(AccessibilityTest, TheCopyDialogsListsAreNamedByTheLabelsMadeJustBeforeThem) {
    const TCopyForm& copy = Window.CopyForm();
    for (const auto& [list, label, name] : {std::tuple{copy.FromBox, copy.Label1, "Z:"},
                                            std::tuple{copy.ToBox, copy.Label2, "Do:"}}) {
        EXPECT_EQ(ReadAccessible(list).Name, name);
        EXPECT_EQ(GetWindow(list, GW_HWNDPREV), label) << name;
        EXPECT_EQ(WindowText(label), name);
    }
}

TEST_F(AccessibilityTest, TheBackupQuestionIsADialogThatTellsItsQuestion) {
    TConfirmForm question(Window.Handle, "Backup cars.bin to cars.bak?");
    const TAccessibleRead read = ReadAccessible(question.Handle);
    EXPECT_EQ(read.Role, ROLE_SYSTEM_DIALOG);
    EXPECT_EQ(read.Name, "Confirm");
    EXPECT_EQ(read.Description, "Backup cars.bin to cars.bak?");
}

TEST_F(AccessibilityTest, AnObjectAScreenReaderKeepsStillAnswersAfterItsWindowHasGone) {
    IAccessible* object = nullptr;
    {
        TConfirmForm question(Window.Handle, "Backup cars.bin to cars.bak?");
        object = AccessibleOf(question.Handle);
        ASSERT_NE(object, nullptr);
    }
    EXPECT_EQ(Description(object), "Backup cars.bin to cars.bak?");
    object->Release();
}

}  // namespace
}  // namespace ombrelux::test
