// The rules the presenter gives both faces: the typing rule, the length
// limit of an edit, the focus order, the copy dialog's refusal and the text
// of the error display.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/FieldCaptions.h"
#include "data/Messages.h"
#include "form/EditorForm.h"
#include "form/FieldLayout.h"
#include "form/FormPlacement.h"
#include "form/FormTexts.h"
#include "platform/Exception.h"
#include "support/ScriptedView.h"

using namespace ombrelux;
using namespace ombrelux::test;

namespace {

// Digits, the full stop, backspace and the locale's separator are taken;
// the integer and the decimal edits take the same characters.
TEST(TypingRule, TakesDigitsFullStopBackspaceAndTheDecimalSeparator) {
    const struct {
        char32_t Key;
        char Separator;
        bool Taken;
    } cases[] = {
        {U'0', '.', true},  {U'9', '.', true},  {U'.', '.', true},  {8, '.', true},   {U'a', '.', false},
        {U'-', '.', false}, {U',', '.', false}, {U' ', '.', false}, {U'e', '.', false}, {U'E', '.', false},
        {U'+', '.', false}, {13, '.', false},   {27, '.', false},   {9, '.', false},  {127, '.', false},
        {U'٣', '.', false}, {U'/', '.', false}, {U':', '.', false}, {0x200C, '.', false},
        {U',', ',', true},  {U'.', ',', true},  {U'5', ',', true},  {U'x', ',', false}, {U';', ',', false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValueKeyAccepted(c.Key, c.Separator), c.Taken)
            << "key " << static_cast<int>(c.Key) << " separator " << c.Separator;
        TScriptedView view;
        const TEditorForm form(view, c.Separator);
        EXPECT_EQ(form.EditKeyPress(c.Key), c.Taken) << "key " << static_cast<int>(c.Key);
    }
}

// The larger of the catalogue's limit and the length of the text shown, in
// the UTF-16 units both toolkits count.
TEST(FieldMaxLength, IsTheCataloguesOrThatOfALongerText) {
    const struct {
        int Field;
        std::string Text;
        int MaxLength;
    } cases[] = {
        {0, "", 5},                       // Weight
        {1, "", 4},                       // HitPoints
        {0, "1234", 5},
        {0, "123456", 6},
        {2, "1234.563", 8},               // TurnRadius
        {2, "1.234568E7", 10},
        {1, "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4", 5},  // five two-byte letters
        {1, "\xF0\x9D\x9F\x99\xF0\x9D\x9F\x99\xF0\x9D\x9F\x99", 6},  // three characters beyond 16 bits
    };
    for (const auto& c : cases) EXPECT_EQ(FieldMaxLength(c.Field, c.Text), c.MaxLength) << c.Text;
}

// The car list, Save, Copy, the front- then the rear-wheel-drive check box,
// then the edits from the turning radius on; every control once.
TEST(MainTabOrder, FollowsTheLayoutsTabOrders) {
    const std::vector<TMainControl> order = MainTabOrder();
    ASSERT_EQ(order.size(), 3u + FieldCount);
    const std::vector<TMainControl> start{{TControlKind::CarList},     {TControlKind::SaveButton},
                                          {TControlKind::CopyButton},  {TControlKind::Field, FWDField},
                                          {TControlKind::Field, RWDField}, {TControlKind::Field, 2},
                                          {TControlKind::Field, 1},    {TControlKind::Field, 0}};
    EXPECT_TRUE(std::equal(start.begin(), start.end(), order.begin()));
    for (int field = 0; field < FieldCount; ++field)
        EXPECT_EQ(std::count(order.begin(), order.end(), TMainControl{TControlKind::Field, field}), 1) << field;
    for (std::size_t i = 5; i + 1 < order.size(); ++i) {
        const int left = ValueFieldLayouts[static_cast<std::size_t>(order[i].Field)].EditTabOrder;
        const int right = ValueFieldLayouts[static_cast<std::size_t>(order[i + 1].Field)].EditTabOrder;
        EXPECT_LT(left, right);
    }
}

// The same car on both sides, two empty lists included, is refused with the
// message; any other pair closes the dialog.
TEST(CopyChoice, TheSameCarIsRefusedWithAMessage) {
    const struct {
        TCopyChoice Choice;
        bool Accepted;
    } cases[] = {
        {{0, 0}, false}, {{2, 2}, false}, {{-1, -1}, false}, {{0, 1}, true}, {{2, 0}, true},
    };
    for (const auto& c : cases) {
        TScriptedView view;
        TEditorForm form(view, '.');
        EXPECT_EQ(form.CopyChoiceAccepted(c.Choice), c.Accepted) << c.Choice.Source << "," << c.Choice.Destination;
        const std::vector<std::string> refusal{std::string(SameCarCopyMessage)};
        EXPECT_EQ(view.Shown, c.Accepted ? std::vector<std::string>{} : refusal);
    }
}

// A full stop is added to a message whose last character's code is above
// that of the full stop.
TEST(ErrorDisplay, TheFullStopRule) {
    const struct {
        std::string Message;
        std::string Shown;
    } cases[] = {
        {"bad value", "bad value."},
        {"error 7", "error 7."},
        {"C:/data/", "C:/data/."},
        {"really?", "really?."},
        {"'1..2' is not a valid floating point value", "'1..2' is not a valid floating point value."},
        {"chyba č", "chyba č."},
        {"done.", "done."},
        {"and,", "and,"},
        {"stop!", "stop!"},
        {"half-", "half-"},
        {"(x)", "(x)"},
        {"'x'", "'x'"},
        {"trailing ", "trailing "},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorDisplayText(c.Message), c.Shown);
}

TEST(ErrorDisplay, TheMessageOfWhatWasThrown) {
    const auto message = [](auto thrown) {
        try {
            throw thrown;
        } catch (...) {
            return ErrorMessage(std::current_exception());
        }
    };
    EXPECT_EQ(message(EConvertError("'x' is not a valid floating point value")),
              "'x' is not a valid floating point value");
    EXPECT_EQ(message(std::out_of_range("out of range")), "out of range");
    EXPECT_EQ(message(42), "");
}

// Centred on the area, then moved into the work area as far as the window
// fits; a window larger than the work area keeps its left and top edge in it.
TEST(Placement, CentredOnTheAreaInsideTheWorkArea) {
    const TRectPx work{0, 0, 1024, 740};
    const struct {
        const char* Name;
        TSizePx Size;
        TRectPx Area;
        TRectPx Place;
    } cases[] = {
        {"centred", {200, 100}, {100, 100, 400, 300}, {200, 200, 200, 100}},
        {"odd remainder rounds to the left", {201, 101}, {0, 0, 400, 300}, {99, 99, 201, 101}},
        {"past the left and top", {300, 200}, {-50, -40, 100, 100}, {0, 0, 300, 200}},
        {"past the right and bottom", {300, 200}, {900, 650, 200, 100}, {724, 540, 300, 200}},
        {"larger than the work area", {1100, 800}, {0, 0, 1024, 740}, {0, 0, 1100, 800}},
    };
    for (const auto& c : cases) EXPECT_EQ(CentredPlace(c.Size, c.Area, work), c.Place) << c.Name;
    EXPECT_EQ(CentredPlace({100, 50}, {1500, 20, 200, 100}, {1024, 0, 1280, 1024}), (TRectPx{1550, 45, 100, 50}));
}

TEST(Placement, ADialogIsPlacedOverItsOwnerAtItsFirstShowingOnly) {
    TDialogPlacement placement;
    const TRectPx work{0, 0, 1024, 740};
    EXPECT_EQ(placement.PlaceForShowing({100, 60}, {10, 20, 500, 400}, work), (TRectPx{210, 190, 100, 60}));
    EXPECT_EQ(placement.PlaceForShowing({100, 60}, {300, 300, 500, 400}, work), std::nullopt);
}

// A caption keeps its designed width, grows with a wider font up to the
// limit, and never past it.
TEST(CaptionWidth, GrowsUpToTheLimit) {
    const TRectPx design{16, 16, 85, 21};
    EXPECT_EQ(CaptionWidth(design, 60, 178), 85);
    EXPECT_EQ(CaptionWidth(design, 120, 178), 120);
    EXPECT_EQ(CaptionWidth(design, 400, 178), 162);
    EXPECT_EQ(ValueCaptionLimit(0), 178);  // EditWeight at 180
    EXPECT_EQ(CopyCaptionLimit(), 208);    // FromBox 8 + 200
}

// An automatically sized text of the about box takes the size of its text at
// its designed corner; the others keep their designed place.
TEST(CaptionWidth, AboutTextsTakeTheSizeOfTheirTextWhenSizedAutomatically) {
    const TAboutTextLayout title = AboutFormLayout.StaticTexts[0];  // StaticText1, fixed
    const TAboutTextLayout version = AboutFormLayout.StaticTexts[1];  // StaticText6, automatic
    EXPECT_EQ(AboutTextPlace(title, {60, 13}), title.Place);
    EXPECT_EQ(AboutTextPlace(version, {97, 14}), (TRectPx{64, 24, 97, 14}));
}

TEST(DecimalSeparator, TheLocalesWhenItIsOneAsciiCharacter) {
    const struct {
        std::string Locale;
        char Separator;
    } cases[] = {{".", '.'}, {",", ','}, {"\xD9\xAB", '.'}, {"", '.'}, {",,", '.'}, {"\xC2\xB7", '.'}};
    for (const auto& c : cases) EXPECT_EQ(EditorDecimalSeparator(c.Locale), c.Separator) << c.Locale;
}

// Assistive technology names every control of the main window by its
// caption, the car list by its own name, and describes each by its hint.
TEST(Accessible, EveryMainControlHasANameAndADescription) {
    for (const TMainControl& control : MainTabOrder()) {
        const TAccessibleText text = MainControlAccessible(control.Kind, control.Field);
        EXPECT_FALSE(text.Name.empty()) << control.Field;
        EXPECT_FALSE(text.Description.empty()) << control.Field;
        if (control.Kind == TControlKind::Field) {
            EXPECT_EQ(text.Name, FieldCaption(control.Field));
        }
    }
    EXPECT_EQ(MainControlAccessible(TControlKind::CarList), (TAccessibleText{"Auto", MainFormTexts.CarNameBoxHint}));
    EXPECT_EQ(MainControlAccessible(TControlKind::Field, 0).Description, ValueEditHints[0]);
    EXPECT_EQ(MainControlAccessible(TControlKind::Field, FWDField).Description, FlagHints[FWDFlag]);
}

}  // namespace
