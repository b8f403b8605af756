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
    TFieldClass Class;
};

// One of the 2 drive flags: a byte, shown checked exactly when it is 1.
struct TFlagField {
    std::string_view Name;
    std::int32_t RecordOffset;
};

// What every field has, value or drive flag.
struct TFieldEntry {
    std::string_view Name;
    std::int32_t RecordOffset;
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

// The record offset of every field by catalogue position, taken from the
// rows above: the table through which a save finds a field in the file, and
// the one through which showing and comparing find it in a record.
extern const std::array<std::int32_t, FieldCount> FieldOffsets;

// Catalogue position by name: 0..23 the values in field order, 24 RWDonoff,
// 25 FWDonoff.
std::optional<int> FindField(std::string_view name);
// The field at a catalogue position.
TFieldEntry FieldEntry(int field);
inline std::string_view FieldName(int field) { return FieldEntry(field).Name; }
inline std::int32_t FieldRecordOffset(int field) { return FieldOffsets.at(static_cast<std::size_t>(field)); }

}  // namespace ombrelux
