#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "data/CarRecord.h"
#include "data/FieldCatalogue.h"

namespace ombrelux {

// The display text of a stored value; the one function used both to show a
// value and to tell whether its edit was changed. Defined for every bit
// pattern: NaN shows "NAN", infinities "INF" / "-INF" in both classes.
std::string ValueText(TFieldClass fieldClass, float value, char decimalSeparator);

// What the form holds: the 24 edit texts in field order and the 2 check states.
struct TFormContents {
    std::array<std::string, ValueFieldCount> Texts;
    bool RWDChecked = false;
    bool FWDChecked = false;

    friend bool operator==(const TFormContents&, const TFormContents&) = default;
};

// The display text of value field `field` (0 to 23, field order) of `record`.
std::string DisplayText(const TCarRecord& record, int field, char decimalSeparator);
// Whether `text` in the edit of value field `field` means a change of the
// stored value: it does when it is not byte for byte the display text.
bool TextChangesValue(const TCarRecord& record, int field, const std::string& text, char decimalSeparator);

// A drive flag (24 RWDonoff, 25 FWDonoff) shows checked exactly when its
// byte is 1.
bool FlagShowsChecked(const TCarRecord& record, int field);
// The byte that a check state stands for and the save writes.
std::uint8_t FlagByte(bool checked);
// Whether the check state of drive flag `field` means a change: it does when
// the byte is not FlagByte(checked), so a byte other than 0 and 1 is changed
// by either state.
bool CheckChangesFlag(const TCarRecord& record, int field, bool checked);

// The texts and check states that show `record`.
TFormContents FormShowing(const TCarRecord& record, char decimalSeparator);

// Whether the form differs from `record`: a text changes its value
// (TextChangesValue) or a check state its flag (CheckChangesFlag).
bool FormChangesRecord(const TFormContents& form, const TCarRecord& record, char decimalSeparator);

}  // namespace ombrelux
