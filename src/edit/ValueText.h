#pragma once

#include <array>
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

// The texts and check states that show `record`.
TFormContents ShowRecord(const CarRecord& record, char decimalSeparator);

// 1 when the form differs from `record` (a text that is not byte for byte the
// display text of its value, or a check state that is not the flag byte), else 0.
int RecordChanged(const TFormContents& form, const CarRecord& record, char decimalSeparator);

}  // namespace ombrelux
