#pragma once

#include <array>
#include <string_view>

#include "data/FieldCatalogue.h"
#include "form/FormLayout.h"

namespace ombrelux {

// How one of the 24 values is shown: its edit and the label beside it. Rows
// are in field order, as ValueFields; places are 96-dpi pixels inside the
// value group box. The caption is FieldCaption of the field, the hints are
// ValueEditHints and ValueLabelHints (FormTexts).
struct TValueFieldLayout {
    std::string_view EditName;
    int MaxLength;
    std::string_view LabelName;
    TRectPx Label;  // height 21
    TRectPx Edit;   // 42 x 21
    int EditTabOrder;
};

// How one of the 2 drive flags is shown: a check box. Rows are in the order
// of FlagFields; the caption is FieldCaption of the flag, the hint FlagHints.
struct TFlagFieldLayout {
    std::string_view CheckBoxName;
    TRectPx Place;
    int TabOrder;
};

extern const std::array<TValueFieldLayout, ValueFieldCount> ValueFieldLayouts;
extern const std::array<TFlagFieldLayout, FlagFieldCount> FlagFieldLayouts;

}  // namespace ombrelux
