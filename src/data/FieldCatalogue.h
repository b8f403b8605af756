#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ombrelux {

// How a stored float32 is shown: an integer field truncated to a whole number,
// a decimal field in general format with 7 significant digits.
enum class TFieldClass { Integer, Decimal };

// One of the 24 values, in field order (the order they are shown, compared
// and saved).
struct TValueField {
    std::string_view Name;
    std::int32_t RecordOffset;
    int OffsetIndex;  // index into FieldOffsets
    TFieldClass Class;
};

// One of the 2 drive flags: a byte, shown checked exactly when it is 1.
struct TFlagField {
    std::string_view Name;
    std::int32_t RecordOffset;
    int OffsetIndex;
};

// What every field has, value or drive flag.
struct TFieldEntry {
    std::string_view Name;
    std::int32_t RecordOffset;
    int OffsetIndex;
};

inline constexpr int ValueFieldCount = 24;
inline constexpr int FlagFieldCount = 2;
inline constexpr int FieldCount = ValueFieldCount + FlagFieldCount;

extern const std::array<TValueField, ValueFieldCount> ValueFields;

// Rear before front, the order of showing and saving.
inline constexpr int RWDFlag = 0;
inline constexpr int FWDFlag = 1;
extern const std::array<TFlagField, FlagFieldCount> FlagFields;
// Their catalogue positions.
inline constexpr int RWDField = ValueFieldCount + RWDFlag;
inline constexpr int FWDField = ValueFieldCount + FWDFlag;

// The record offset of every field by its FieldOffsets index: the 24 values
// in ascending offset, then RWDonoff (547) and FWDonoff (428).
using TFieldOffsets = std::array<std::int32_t, FieldCount>;
TFieldOffsets BuildFieldOffsets();

// Catalogue position by name: 0..23 the values in field order, 24 RWDonoff,
// 25 FWDonoff.
std::optional<int> FindField(std::string_view name);
// The field at a catalogue position.
TFieldEntry FieldEntry(int field);
inline std::string_view FieldName(int field) { return FieldEntry(field).Name; }
inline std::int32_t FieldRecordOffset(int field) { return FieldEntry(field).RecordOffset; }
inline int FieldOffsetIndex(int field) { return FieldEntry(field).OffsetIndex; }

}  // namespace ombrelux
