/*
 * Holds the one list of editable fields with their record offsets, and the lookups over it. A
 * field is known elsewhere by its catalogue position: the values come first and the drive flags
 * follow, so a position at or past ValueFieldCount means a flag.
 */
#include "data/FieldCatalogue.h"

namespace ombrelux {

namespace {

constexpr TFieldClass Int = TFieldClass::Integer;
constexpr TFieldClass Dec = TFieldClass::Decimal;

}  // namespace

// Field order is the reading order of the form, left column first; in the
// right column PowerBandRPMhi stands above PowerBandRPMlo.
constexpr std::array<TValueField, ValueFieldCount> ValueFields = {{
    {"Weight", 44, Int},
    {"HitPoints", 88, Int},
    {"TurnRadius", 172, Dec},
    {"Wheelbase", 136, Dec},
    {"DownForceFront", 108, Int},
    {"DownForceRear", 112, Int},
    {"PushFactor1", 340, Int},
    {"PushFactor2", 344, Int},
    {"FinalDriveRatio", 160, Dec},
    {"Gears", 120, Int},
    {"GearFactor", 96, Int},
    {"GearSpeedFactor", 52, Int},
    {"ShiftDelayTicks", 124, Int},
    {"MaxPower", 68, Int},
    {"MaxSpeedKMH", 48, Dec},
    {"RedLineRPM", 56, Int},
    {"MaxRPM", 60, Int},
    {"IdleRPM", 64, Int},
    {"PowerBandPeakRPM", 116, Int},
    {"PowerBandKwhi", 72, Int},
    {"PowerBandKwlo", 76, Int},
    {"PowerBandRPMlo", 80, Int},
    {"PowerBandRPMhi", 84, Int},
    {"SpeedModifier", 128, Int},
}};

// The rows must stay in the order of RWDFlag and FWDFlag, which index them.
constexpr std::array<TFlagField, FlagFieldCount> FlagFields = {{
    {"RWDonoff", 547},
    {"FWDonoff", 428},
}};

// Computed at compile time from both tables, so an offset is changed only in its row. Flag rows
// land after the values: position 24 gets 547 and position 25 gets 428.
constexpr std::array<std::int32_t, FieldCount> FieldOffsets = [] {
    std::array<std::int32_t, FieldCount> offsets{};
    for (std::size_t i = 0; i < ValueFields.size(); ++i) offsets[i] = ValueFields[i].RecordOffset;
    for (std::size_t i = 0; i < FlagFields.size(); ++i) offsets[ValueFields.size() + i] = FlagFields[i].RecordOffset;
    return offsets;
}();

// The match is exact and case-sensitive; an unknown name gives an empty optional.
std::optional<int> FindField(std::string_view name) {
    for (int i = 0; i < FieldCount; ++i) {
        if (FieldName(i) == name) return i;
    }
    return std::nullopt;
}

// A position outside the catalogue throws std::out_of_range from at(): 26 becomes flag index 2,
// and a negative one turns into a huge index.
TFieldEntry FieldEntry(int field) {
    if (field < ValueFieldCount) {
        const TValueField& value = ValueFields.at(static_cast<std::size_t>(field));
        return {value.Name, value.RecordOffset};
    }
    const TFlagField& flag = FlagFields.at(static_cast<std::size_t>(field - ValueFieldCount));
    return {flag.Name, flag.RecordOffset};
}

}  // namespace ombrelux
