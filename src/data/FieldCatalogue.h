#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ombrelux {

// How a stored float32 is shown: an integer field truncated to a whole number,
// a decimal field in general format with 7 significant digits.
enum class TFieldClass { Integer, Decimal };

enum class TKeyFilter { Number, Decimal };  // EditNumberKeyPress, EditDecimalKeyPress

struct TRectPx {
    int Left, Top, Width, Height;
};

// One of the 24 values, in field order (the order they are shown, compared
// and saved). Texts are UTF-8; places are pixels inside the value group box.
struct TValueField {
    std::string_view Name;
    std::int32_t RecordOffset;
    int OffsetIndex;  // index into FieldOffsets
    TFieldClass Class;
    std::string_view EditName;
    int MaxLength;
    TKeyFilter KeyFilter;
    std::string_view EditHint;
    std::string_view LabelName;
    std::string_view LabelCaption;
    std::string_view LabelHint;
    TRectPx Label;  // height 21
    TRectPx Edit;   // 42 x 21
    int EditTabOrder;
};

// One of the 2 drive flags: a byte, shown checked exactly when it is 1.
struct TFlagField {
    std::string_view Name;
    std::int32_t RecordOffset;
    int OffsetIndex;
    std::string_view CheckBoxName;
    std::string_view Caption;
    std::string_view Hint;
    TRectPx Place;
    int TabOrder;
};

inline constexpr int ValueFieldCount = 24;
inline constexpr int FlagFieldCount = 2;
inline constexpr int FieldCount = ValueFieldCount + FlagFieldCount;

extern const std::array<TValueField, ValueFieldCount> ValueFields;

// Rear before front, the order of showing and saving.
inline constexpr int RWDFlag = 0;
inline constexpr int FWDFlag = 1;
extern const std::array<TFlagField, FlagFieldCount> FlagFields;

// The record offset of every field by its FieldOffsets index: the 24 values
// in ascending offset, then RWDonoff (547) and FWDonoff (428).
using TFieldOffsets = std::array<std::int32_t, FieldCount>;
TFieldOffsets BuildFieldOffsets();

// Catalogue position by name: 0..23 the values in field order, 24 RWDonoff,
// 25 FWDonoff.
std::optional<int> FindField(std::string_view name);
std::string_view FieldName(int field);
std::int32_t FieldRecordOffset(int field);
int FieldOffsetIndex(int field);

}  // namespace ombrelux
