/*
 * Checks the text that stands for a stored float32, and how a form is compared with the record it
 * was built from. The first tests call ValueText directly. The fixture's tests fill a form with
 * FormShowing, alter a text or check state, and hand it to FormChangesRecord with the same record
 * and separator. What counts is the text, not the number it stands for, so digits the form doesn't
 * show are no reason for a change.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "edit/ValueText.h"

namespace ombrelux {
namespace {

constexpr auto Int = TFieldClass::Integer;
constexpr auto Dec = TFieldClass::Decimal;

// Decimal fields show at most seven significant digits, so 1234.5625 becomes 1234.563. Integer
// fields lose the fraction toward zero, then keep the low 32 bits as a signed number: 3e9 shows
// 3000000000 - 4294967296 = -1294967296. The literal 2147483647.0f is 2147483648 as a float32,
// hence its negative text.
TEST(ValueText, ShowsStoredValuesByClass) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        TFieldClass Class;
        float Value;
        const char* Text;
    } cases[] = {
        {Dec, 3.7f, "3.7"},
        {Dec, 1.35f, "1.35"},
        {Dec, 0.5f, "0.5"},
        {Dec, 120.0f, "120"},
        {Dec, 1234.7f, "1234.7"},
        {Dec, 1234.5625f, "1234.563"},
        {Dec, 1234567.0f, "1234567"},
        {Dec, 12345678.0f, "1.234568E7"},
        {Dec, 0.0001f, "0.0001"},
        {Dec, 0.00001f, "1E-5"},
        {Dec, -2.25f, "-2.25"},
        {Dec, -0.0f, "0"},
        {Int, 1234.7f, "1234"},
        {Int, -5.5f, "-5"},
        {Int, 0.9f, "0"},
        {Int, -0.9f, "0"},
        {Int, 0.99f, "0"},
        {Int, 123456.0f, "123456"},
        {Int, 3e9f, "-1294967296"},
        {Int, 2147483647.0f, "-2147483648"},
        {Int, -2147483648.0f, "-2147483648"},
        {Int, 1e20f, "0"},
        {Int, -1e20f, "0"},
        {Int, std::nanf(""), "NAN"},
        {Dec, std::nanf(""), "NAN"},
        {Int, inf, "INF"},
        {Int, -inf, "-INF"},
        {Dec, -inf, "-INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValueText(c.Class, c.Value, '.'), c.Text) << "value " << c.Value;
}

TEST(ValueText, DecimalSeparatorOfTheLocaleAppliesToDecimalFieldsOnly) {
    EXPECT_EQ(ValueText(Dec, 3.7f, ','), "3,7");
    EXPECT_EQ(ValueText(Dec, 12345678.0f, ','), "1,234568E7");
    EXPECT_EQ(ValueText(Int, 1234.7f, ','), "1234");
}

class RecordFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        Record.SetFloat(44, 1234.7f);  // Weight, integer field
        Record.SetFloat(172, 3.7f);    // TurnRadius, decimal field
        Record.SetByte(547, 1);
        Record.SetByte(428, 0);
    }
    TCarRecord Record;
};

TEST_F(RecordFormTest, FormShowingPutsFieldOrderTextsAndFlags) {
    const TFormContents form = FormShowing(Record, '.');
    EXPECT_EQ(form.Texts[0], "1234");
    EXPECT_EQ(form.Texts[2], "3.7");
    EXPECT_EQ(form.Texts[1], "0");
    EXPECT_TRUE(form.RWDChecked);
    EXPECT_FALSE(form.FWDChecked);
    EXPECT_FALSE(FormChangesRecord(form, Record, '.'));
}

// "01234", " 1234" and "3.70" stand for the number already shown, and "1234.7" even for the stored
// one, yet each differs as text from "1234" or "3.7" and so counts as a change.
TEST_F(RecordFormTest, AnyOtherTextOrCheckStateCountsAsChanged) {
    const struct {
        int Row;
        const char* Text;
    } changed[] = {{0, "1235"}, {0, "1500."}, {0, "01234"}, {0, " 1234"}, {0, "1234.7"}, {2, "3.70"}, {2, "3,7"}, {2, ""}};
    for (const auto& c : changed) {
        TFormContents form = FormShowing(Record, '.');
        form.Texts[c.Row] = c.Text;
        EXPECT_TRUE(FormChangesRecord(form, Record, '.')) << c.Text;
    }
    TFormContents form = FormShowing(Record, '.');
    form.FWDChecked = true;
    EXPECT_TRUE(FormChangesRecord(form, Record, '.'));
    form = FormShowing(Record, '.');
    form.RWDChecked = false;
    EXPECT_TRUE(FormChangesRecord(form, Record, '.'));
}

TEST_F(RecordFormTest, TypingTheShownTextAgainIsNoChange) {
    TFormContents form = FormShowing(Record, '.');
    form.Texts[0] = "1234";
    EXPECT_FALSE(FormChangesRecord(form, Record, '.'));
}

// A check state can only match a stored 0 or 1. With 2 or 255 the box shows unchecked, and even
// the untouched form differs from the record.
TEST_F(RecordFormTest, FlagBytesOtherThanZeroAndOneAlwaysDiffer) {
    for (int byte : {2, 255}) {
        Record.SetByte(428, static_cast<std::uint8_t>(byte));
        const TFormContents form = FormShowing(Record, '.');
        EXPECT_FALSE(form.FWDChecked);
        EXPECT_TRUE(FormChangesRecord(form, Record, '.')) << byte;
    }
}

TEST_F(RecordFormTest, UntouchedFieldsNeverDifferWhateverTheirBits) {
    // Random bit patterns, NaNs and infinities included, in every field.
    std::uint32_t state = 12345;
    for (int round = 0; round < 200; ++round) {
        for (const auto& field : ValueFields) {
            state = state * 1664525u + 1013904223u;
            Record.SetFloat(field.RecordOffset, std::bit_cast<float>(state));
        }
        // Comparing floats would report each NaN as changed, since a NaN is unequal to itself;
        // equal texts avoid that.
        for (char separator : {'.', ','})
            EXPECT_FALSE(FormChangesRecord(FormShowing(Record, separator), Record, separator));
    }
}

}  // namespace
}  // namespace ombrelux
