#include "data/FieldCatalogue.h"

namespace ombrelux {

namespace {

constexpr TFieldClass Int = TFieldClass::Integer;
constexpr TFieldClass Dec = TFieldClass::Decimal;

}  // namespace

// Field order is the reading order of the form, left column first; in the
// right column PowerBandRPMhi stands above PowerBandRPMlo.
const std::array<TValueField, ValueFieldCount> ValueFields = {{
    {"Weight", 44, 0, Int},
    {"HitPoints", 88, 11, Int},
    {"TurnRadius", 172, 21, Dec},
    {"Wheelbase", 136, 19, Dec},
    {"DownForceFront", 108, 13, Int},
    {"DownForceRear", 112, 14, Int},
    {"PushFactor1", 340, 22, Int},
    {"PushFactor2", 344, 23, Int},
    {"FinalDriveRatio", 160, 20, Dec},
    {"Gears", 120, 16, Int},
    {"GearFactor", 96, 12, Int},
    {"GearSpeedFactor", 52, 2, Int},
    {"ShiftDelayTicks", 124, 17, Int},
    {"MaxPower", 68, 6, Int},
    {"MaxSpeedKMH", 48, 1, Dec},
    {"RedLineRPM", 56, 3, Int},
    {"MaxRPM", 60, 4, Int},
    {"IdleRPM", 64, 5, Int},
    {"PowerBandPeakRPM", 116, 15, Int},
    {"PowerBandKwhi", 72, 7, Int},
    {"PowerBandKwlo", 76, 8, Int},
    {"PowerBandRPMlo", 80, 9, Int},
    {"PowerBandRPMhi", 84, 10, Int},
    {"SpeedModifier", 128, 18, Int},
}};

const std::array<TFlagField, FlagFieldCount> FlagFields = {{
    {"RWDonoff", 547, 24},
    {"FWDonoff", 428, 25},
}};

TFieldOffsets BuildFieldOffsets() {
    TFieldOffsets offsets{};
    for (const auto& field : ValueFields) offsets[static_cast<std::size_t>(field.OffsetIndex)] = field.RecordOffset;
    for (const auto& flag : FlagFields) offsets[static_cast<std::size_t>(flag.OffsetIndex)] = flag.RecordOffset;
    return offsets;
}

std::optional<int> FindField(std::string_view name) {
    for (int i = 0; i < FieldCount; ++i) {
        if (FieldName(i) == name) return i;
    }
    return std::nullopt;
}

TFieldEntry FieldEntry(int field) {
    if (field < ValueFieldCount) {
        const TValueField& value = ValueFields.at(static_cast<std::size_t>(field));
        return {value.Name, value.RecordOffset, value.OffsetIndex};
    }
    const TFlagField& flag = FlagFields.at(static_cast<std::size_t>(field - ValueFieldCount));
    return {flag.Name, flag.RecordOffset, flag.OffsetIndex};
}

}  // namespace ombrelux
