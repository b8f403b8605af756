#pragma once

#include <array>
#include <string_view>

#include "data/FieldCatalogue.h"

namespace ombrelux {

// Which key handler of the window an edit is bound to.
enum class TKeyFilter { Number, Decimal };  // EditNumberKeyPress, EditDecimalKeyPress

struct TRectPx {
    int Left, Top, Width, Height;
};

// How one of the 24 values is shown: its edit and the label beside it. Rows
// are in field order, as ValueFields; texts are UTF-8, places are pixels
// inside the value group box.
struct TValueFieldLayout {
    std::string_view EditName;
    int MaxLength;
    TKeyFilter KeyFilter;
    std::string_view EditHint;
    std::string_view LabelName;  // its caption is FieldCaption of the field
    std::string_view LabelHint;
    TRectPx Label;  // height 21
    TRectPx Edit;   // 42 x 21
    int EditTabOrder;
};

// How one of the 2 drive flags is shown: a check box. Rows are in the order
// of FlagFields.
struct TFlagFieldLayout {
    std::string_view CheckBoxName;  // its caption is FieldCaption of the flag
    std::string_view Hint;
    TRectPx Place;
    int TabOrder;
};

extern const std::array<TValueFieldLayout, ValueFieldCount> ValueFieldLayouts;
extern const std::array<TFlagFieldLayout, FlagFieldCount> FlagFieldLayouts;

}  // namespace ombrelux
