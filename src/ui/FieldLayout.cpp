/*
 * Holds the tables that give each value field and drive flag its widget name, texts, pixel place
 * and tab position. The rows are built at compile time, checked for their number and then copied
 * into the two arrays the header declares. A row belongs to its field by position alone, so moving
 * one gives its texts and place to another field. Row order is neither screen order nor tab order:
 * PowerBandRPMlo stands before PowerBandRPMhi but is drawn one line lower, at 232 against 208. The
 * tab positions run through both tables without a gap or a duplicate, 0 and 1 for the flags and 2
 * to 25 for the values.
 */
#include "ui/FieldLayout.h"

namespace ombrelux {

namespace {

// Short names for the third entry of a value row. DecimalKeys marks the four fields TurnRadius,
// Wheelbase, FinalDriveRatio and MaxSpeedKMH; the other rows take NumberKeys.
constexpr TKeyFilter NumberKeys = TKeyFilter::Number;
constexpr TKeyFilter DecimalKeys = TKeyFilter::Decimal;

// Rows are 24 pixels apart, so a height of 21 leaves 3 pixels free between one row and the next.
constexpr int LabelHeight = 21;
constexpr int EditWidth = 42;
constexpr int EditHeight = 21;
// Left edges of the two columns, which bound the label widths in the rows. The widest left label,
// 160 pixels, ends at 16 + 160 = 176, just before the edits at 180; those end at 180 + 42 = 222,
// before the right labels at 235. The widest right label, 180 pixels, ends at 415, before the
// edits at 430.
constexpr int LeftLabel = 16, LeftEdit = 180, RightLabel = 235, RightEdit = 430;

// A row passes the same top to LabelAt and EditAt; as both heights are 21, the caption and its
// edit stay level.
constexpr TRectPx LabelAt(int left, int top, int width) { return {left, top, width, LabelHeight}; }
constexpr TRectPx EditAt(int left, int top) { return {left, top, EditWidth, EditHeight}; }

// Sized by their rows, so that a missing or extra row cannot pass unseen.
constexpr auto ValueRows = std::to_array<TValueFieldLayout>({
    // Weight
    {"EditWeight", 5, NumberKeys, "Weight in Kilograms", "LabelWeight",
     "Urči váhu vozu v kilogramech. Souvisí s faktorem posunu.", LabelAt(LeftLabel, 16, 85), EditAt(LeftEdit, 16), 4},
    // HitPoints
    {"EditHitPoints", 4, NumberKeys, "Amount of damage points", "LabelHitPoints", "Množství poškození před explozí.",
     LabelAt(LeftLabel, 40, 85), EditAt(LeftEdit, 40), 3},
    // TurnRadius
    {"EditTurnRadius", 4, DecimalKeys, "Turning Circle Radius in meters", "LabelTurnRadius",
     "Poloměr otáčení v metrech. Souvisí s rozvorem.", LabelAt(LeftLabel, 64, 100), EditAt(LeftEdit, 64), 2},
    // Wheelbase
    {"EditWheelbase", 4, DecimalKeys, "Factor of distance between front and rear wheels", "LabelWheelBase",
     "Faktor vzdálenosti mezi předními a zadními koly.", LabelAt(LeftLabel, 88, 105), EditAt(LeftEdit, 88), 22},
    // DownForceFront
    {"EditDownForceFront", 4, NumberKeys, "Kilogram Force to keep wheels on the ground", "LabelDownForceFront",
     "Pohybový odpor,který udrží kola na zemi,v KG.Závisí na váze,rychlosti a faktoru posunu.",
     LabelAt(LeftLabel, 112, 110), EditAt(LeftEdit, 112), 16},
    // DownForceRear
    {"EditDownForceRear", 4, NumberKeys, "Kilogram Force to keep wheels on the ground", "LabelDownForceRear",
     "Pohybový odpor,který udrží kola na zemi,v KG.Závisí na váze,rychlosti a faktoru posunu.",
     LabelAt(LeftLabel, 136, 105), EditAt(LeftEdit, 136), 17},
    // PushFactor1
    {"EditPushFactor1", 4, NumberKeys, "Lateral breakdown value in kilograms", "LabelPushFactor1",
     "Hodnota bočního nárazu v KG.Faktor setrvačnosti váhy.", LabelAt(LeftLabel, 160, 105), EditAt(LeftEdit, 160), 24},
    // PushFactor2
    {"EditPushFactor2", 4, NumberKeys, "Forward breakdown value in kilograms", "LabelPushFactor2",
     "Hodnota předního nárazu v KG.Faktor setrvačnosti váhy.", LabelAt(LeftLabel, 184, 105), EditAt(LeftEdit, 184), 25},
    // FinalDriveRatio
    {"EditFinalDriveRatio", 4, DecimalKeys, "Final Drive Ratio.", "LabelFinalDriveRatio",
     "Stupeň rozdílnosti.Nižší dělá rychlejší  u nákladů na energii.", LabelAt(LeftLabel, 208, 130),
     EditAt(LeftEdit, 208), 23},
    // Gears
    {"EditGears", 4, NumberKeys, "Number of forward gears.", "LabelGears", "Počet převodů do předu.",
     LabelAt(LeftLabel, 232, 93), EditAt(LeftEdit, 232), 19},
    // GearFactor
    {"EditGearFactor", 4, NumberKeys, "GearSpeed RPM to gearMaxKMH.", "LabelGearFactor",
     "Tato hodnota určuje faktor ot./min do rychlosti.Nižší hodnota docílí rychlejší převod,a vyšší hodnota vezme "
     "delší.",
     LabelAt(LeftLabel, 256, 120), EditAt(LeftEdit, 256), 15},
    // GearSpeedFactor
    {"EditGearSpeedFactor", 5, NumberKeys, "Gear length - KMH per RPM range per gear", "LabelGearSpeedFactor",
     "Určuje délku hnacího ústrojí.Závisí na rychlosti a ot./min.Menší hodnota se blíží k uzavření stupňe "
     "převodovky,vyšší hodnota se blíží řadičce.",
     LabelAt(LeftLabel, 280, 160), EditAt(LeftEdit, 280), 6},
    // ShiftDelayTicks
    {"EditShiftDelayTicks", 4, NumberKeys, "Time to change gears", "LabelShiftDelayTicks",
     "Číslo chodu na změnu hnacího ústrojí.Časový faktor.", LabelAt(LeftLabel, 304, 140), EditAt(LeftEdit, 304), 20},
    // MaxPower
    {"EditMaxPower", 5, NumberKeys, "Max Kilowatts at MaxRPM", "LabelMaxPower",
     "Maximální teoretická výstupní síla při MAXIMU ot./min.", LabelAt(RightLabel, 16, 81), EditAt(RightEdit, 16), 10},
    // MaxSpeedKMH
    {"EditMaxSpeedKMH", 4, DecimalKeys, "Theoretical maximum speed in KMH.", "LabelMaxSpeedKMH",
     "Maximální rychlost vozu.", LabelAt(RightLabel, 40, 140), EditAt(RightEdit, 40), 5},
    // RedLineRPM
    {"EditRedLineRPM", 5, NumberKeys, "Practical limit of RPM", "LabelRedLineRPM",
     "Určuje skutečný vrcholný limit ot./min.Bod,v kterém AUTOMAT za řadí.", LabelAt(RightLabel, 64, 150),
     EditAt(RightEdit, 64), 7},
    // MaxRPM
    {"EditMaxRPM", 5, NumberKeys, "Theoretical Maximum RPM", "LabelMaxRPM", "Teoretické MAXIMUM ot./min.",
     LabelAt(RightLabel, 88, 121), EditAt(RightEdit, 88), 8},
    // IdleRPM
    {"EditIdleRPM", 5, NumberKeys, "Idling RPM", "LabelIdleRPM", "Identifikátor ot./min.",
     LabelAt(RightLabel, 112, 140), EditAt(RightEdit, 112), 9},
    // PowerBandPeakRPM
    {"EditPowerBandPeakRPM", 4, NumberKeys, "PowerBand Peak point", "LabelPowerBandPeakRPM",
     "Vrcholný bod křivky kde skupinová síla KW nastane.", LabelAt(RightLabel, 136, 180), EditAt(RightEdit, 136), 18},
    // PowerBandKwhi
    {"EditPowerBandKwhi", 5, NumberKeys, "Max Kilowatts at PowerBandRPMhi", "LabelPowerBandKwHi",
     "Maximální výstupní síla při skup.síle ot./min.90% MAX.síly.", LabelAt(RightLabel, 160, 140),
     EditAt(RightEdit, 160), 11},
    // PowerBandKwlo
    {"EditPowerBandKwlo", 5, NumberKeys, "Min Kilowatts at PowerBandRPMlo", "LabelPowerBandKwLo",
     "Minimální výstupní síla při skup.síle ot./min .50% sil.skupiny KW.", LabelAt(RightLabel, 184, 140),
     EditAt(RightEdit, 184), 12},
    // PowerBandRPMlo
    {"EditPowerBandRPMlo", 5, NumberKeys, "Start of powerband in RPM", "LabelPowerBandRPMLo",
     "Nejnižší bod sil.skup.křivky.Určuje nejvyšší bod nejnižší poloviny křivky.", LabelAt(RightLabel, 232, 180),
     EditAt(RightEdit, 232), 13},
    // PowerBandRPMhi
    {"EditPowerBandRPMhi", 5, NumberKeys, "End of powerband in RPM", "LabelPowerBandRPMhi",
     "Nevyšší bod sil.skup.křivky.Určuje nejvyšší bod vrcholné poloviny křivky.", LabelAt(RightLabel, 208, 180),
     EditAt(RightEdit, 208), 14},
    // SpeedModifier
    {"EditSpeedModifier", 4, NumberKeys, "Used to align params for Ford T cars.", "LabelSpeedModifier",
     "Využít na vyrovnaní param pro Ford T auto.", LabelAt(RightLabel, 256, 115), EditAt(RightEdit, 256), 21},
});

// The flags continue the right column below its last value row, which ends at 256 + 21 = 277.
// Where fields are numbered with the flags after the values, a flag's row is its number less
// ValueFieldCount, so field 24 is row 0. The tab positions run against the row order: FWDonoff
// comes first with 0.
constexpr auto FlagRows = std::to_array<TFlagFieldLayout>({
    // RWDonoff
    {"CheckBoxRWDonoff", "Pohon zadních kol zapnut/vypnut", {235, 288, 223, 17}, 1},
    // FWDonoff
    {"CheckBoxFWDonoff", "Pohon předních kol zapnut/vypnut", {235, 312, 223, 17}, 0},
});

}  // namespace

// The array takes its size from the rows written, so a forgotten row stops the build here instead
// of leaving an empty entry at the end. Only the number is checked: two rows that change places
// still compile, and their order has to be kept by hand.
static_assert(ValueRows.size() == ValueFieldCount, "one layout row for each value field");
static_assert(FlagRows.size() == FlagFieldCount, "one layout row for each drive flag");

// The header's extern declaration gives these const arrays external linkage; without it they would
// be local to this file. Their initial values are constants, so they can be read even while other
// static objects are being constructed.
const std::array<TValueFieldLayout, ValueFieldCount> ValueFieldLayouts = ValueRows;
const std::array<TFlagFieldLayout, FlagFieldCount> FlagFieldLayouts = FlagRows;

}  // namespace ombrelux
