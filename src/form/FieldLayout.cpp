/*
 * Holds the places, control names, length limits and tab positions of the 24 value fields and 2
 * drive check boxes as compile-time tables. Two helpers build each label and edit rectangle from a
 * column and a top, and static assertions check the row counts before the tables are copied into
 * the arrays declared in the header. A row is found by its position alone; the field name above it
 * only guides the reader.
 */
#include "form/FieldLayout.h"

namespace ombrelux {

namespace {

constexpr int LabelHeight = 21;
constexpr int EditWidth = 42;
constexpr int EditHeight = 21;
// The left edits end at 180 + 42 = 222, 13 pixels short of the right labels, and the right edits
// at 472, inside the group box's 490. The widest labels, 160 from 16 and 180 from 235, end at 176
// and 415, before the edits of their columns.
constexpr int LeftLabel = 16, LeftEdit = 180, RightLabel = 235, RightEdit = 430;

// The tops in the rows step by 24, so boxes 21 high leave 3 pixels between neighbours.
constexpr TRectPx LabelAt(int left, int top, int width) { return {left, top, width, LabelHeight}; }
constexpr TRectPx EditAt(int left, int top) { return {left, top, EditWidth, EditHeight}; }

// Sized by their rows, so that a missing or extra row cannot pass unseen.
constexpr auto ValueRows = std::to_array<TValueFieldLayout>({
    // Weight
    {"EditWeight", 5, "LabelWeight", LabelAt(LeftLabel, 16, 85), EditAt(LeftEdit, 16), 4},
    // HitPoints
    {"EditHitPoints", 4, "LabelHitPoints", LabelAt(LeftLabel, 40, 85), EditAt(LeftEdit, 40), 3},
    // TurnRadius
    {"EditTurnRadius", 4, "LabelTurnRadius", LabelAt(LeftLabel, 64, 100), EditAt(LeftEdit, 64), 2},
    // Wheelbase
    {"EditWheelbase", 4, "LabelWheelBase", LabelAt(LeftLabel, 88, 105), EditAt(LeftEdit, 88), 22},
    // DownForceFront
    {"EditDownForceFront", 4, "LabelDownForceFront", LabelAt(LeftLabel, 112, 110), EditAt(LeftEdit, 112), 16},
    // DownForceRear
    {"EditDownForceRear", 4, "LabelDownForceRear", LabelAt(LeftLabel, 136, 105), EditAt(LeftEdit, 136), 17},
    // PushFactor1
    {"EditPushFactor1", 4, "LabelPushFactor1", LabelAt(LeftLabel, 160, 105), EditAt(LeftEdit, 160), 24},
    // PushFactor2
    {"EditPushFactor2", 4, "LabelPushFactor2", LabelAt(LeftLabel, 184, 105), EditAt(LeftEdit, 184), 25},
    // FinalDriveRatio
    {"EditFinalDriveRatio", 4, "LabelFinalDriveRatio", LabelAt(LeftLabel, 208, 130), EditAt(LeftEdit, 208), 23},
    // Gears
    {"EditGears", 4, "LabelGears", LabelAt(LeftLabel, 232, 93), EditAt(LeftEdit, 232), 19},
    // GearFactor
    {"EditGearFactor", 4, "LabelGearFactor", LabelAt(LeftLabel, 256, 120), EditAt(LeftEdit, 256), 15},
    // GearSpeedFactor
    {"EditGearSpeedFactor", 5, "LabelGearSpeedFactor", LabelAt(LeftLabel, 280, 160), EditAt(LeftEdit, 280), 6},
    // ShiftDelayTicks
    {"EditShiftDelayTicks", 4, "LabelShiftDelayTicks", LabelAt(LeftLabel, 304, 140), EditAt(LeftEdit, 304), 20},
    // MaxPower
    {"EditMaxPower", 5, "LabelMaxPower", LabelAt(RightLabel, 16, 81), EditAt(RightEdit, 16), 10},
    // MaxSpeedKMH
    {"EditMaxSpeedKMH", 4, "LabelMaxSpeedKMH", LabelAt(RightLabel, 40, 140), EditAt(RightEdit, 40), 5},
    // RedLineRPM
    {"EditRedLineRPM", 5, "LabelRedLineRPM", LabelAt(RightLabel, 64, 150), EditAt(RightEdit, 64), 7},
    // MaxRPM
    {"EditMaxRPM", 5, "LabelMaxRPM", LabelAt(RightLabel, 88, 121), EditAt(RightEdit, 88), 8},
    // IdleRPM
    {"EditIdleRPM", 5, "LabelIdleRPM", LabelAt(RightLabel, 112, 140), EditAt(RightEdit, 112), 9},
    // PowerBandPeakRPM
    {"EditPowerBandPeakRPM", 4, "LabelPowerBandPeakRPM", LabelAt(RightLabel, 136, 180), EditAt(RightEdit, 136), 18},
    // PowerBandKwhi
    {"EditPowerBandKwhi", 5, "LabelPowerBandKwHi", LabelAt(RightLabel, 160, 140), EditAt(RightEdit, 160), 11},
    // PowerBandKwlo
    {"EditPowerBandKwlo", 5, "LabelPowerBandKwLo", LabelAt(RightLabel, 184, 140), EditAt(RightEdit, 184), 12},
    // PowerBandRPMlo
    {"EditPowerBandRPMlo", 5, "LabelPowerBandRPMLo", LabelAt(RightLabel, 232, 180), EditAt(RightEdit, 232), 13},
    // PowerBandRPMhi
    {"EditPowerBandRPMhi", 5, "LabelPowerBandRPMhi", LabelAt(RightLabel, 208, 180), EditAt(RightEdit, 208), 14},
    // SpeedModifier
    {"EditSpeedModifier", 4, "LabelSpeedModifier", LabelAt(RightLabel, 256, 115), EditAt(RightEdit, 256), 21},
});

// Tab positions run through both tables: these rows take 1 and 0, the value rows 2 to 25, each
// once. The order thus begins with FWDonoff, the lower box, then RWDonoff and TurnRadius.
constexpr auto FlagRows = std::to_array<TFlagFieldLayout>({
    // RWDonoff
    {"CheckBoxRWDonoff", {235, 288, 223, 17}, 1},
    // FWDonoff
    {"CheckBoxFWDonoff", {235, 312, 223, 17}, 0},
});

}  // namespace

// Only the count is checked: two swapped rows would still compile and give a field another's place
// and length limit. Field order is not screen order either: PowerBandRPMlo comes before
// PowerBandRPMhi but sits lower, at 232 against 208.
static_assert(ValueRows.size() == ValueFieldCount, "one layout row for each value field");
static_assert(FlagRows.size() == FlagFieldCount, "one layout row for each drive flag");

const std::array<TValueFieldLayout, ValueFieldCount> ValueFieldLayouts = ValueRows;
const std::array<TFlagFieldLayout, FlagFieldCount> FlagFieldLayouts = FlagRows;

}  // namespace ombrelux
