/*
 * Supplies the hints of the fields and builds the messages and accessibility texts that depend on
 * the case at hand. The hint tables are fixed at compile time, counted by static assertions and
 * published as arrays indexed by field position. MainControlAccessible pairs them with the field
 * captions, while the message functions only join the strings handed to them and keep nothing. The
 * literals have no u8 prefix, so the compiler must both read and store them as UTF-8.
 */
#include "form/FormTexts.h"

#include "data/FieldCaptions.h"

namespace ombrelux {

namespace {

// Sized by their rows, so that a missing or extra row cannot pass unseen.
constexpr auto EditHintRows = std::to_array<std::string_view>({
    // Weight
    "Weight in Kilograms",
    // HitPoints
    "Amount of damage points",
    // TurnRadius
    "Turning Circle Radius in meters",
    // Wheelbase
    "Factor of distance between front and rear wheels",
    // DownForceFront
    "Kilogram Force to keep wheels on the ground",
    // DownForceRear
    "Kilogram Force to keep wheels on the ground",
    // PushFactor1
    "Lateral breakdown value in kilograms",
    // PushFactor2
    "Forward breakdown value in kilograms",
    // FinalDriveRatio
    "Final Drive Ratio.",
    // Gears
    "Number of forward gears.",
    // GearFactor
    "GearSpeed RPM to gearMaxKMH.",
    // GearSpeedFactor
    "Gear length - KMH per RPM range per gear",
    // ShiftDelayTicks
    "Time to change gears",
    // MaxPower
    "Max Kilowatts at MaxRPM",
    // MaxSpeedKMH
    "Theoretical maximum speed in KMH.",
    // RedLineRPM
    "Practical limit of RPM",
    // MaxRPM
    "Theoretical Maximum RPM",
    // IdleRPM
    "Idling RPM",
    // PowerBandPeakRPM
    "PowerBand Peak point",
    // PowerBandKwhi
    "Max Kilowatts at PowerBandRPMhi",
    // PowerBandKwlo
    "Min Kilowatts at PowerBandRPMlo",
    // PowerBandRPMlo
    "Start of powerband in RPM",
    // PowerBandRPMhi
    "End of powerband in RPM",
    // SpeedModifier
    "Used to align params for Ford T cars.",
});

// A comma ends a row, not the end of a line: the GearFactor and GearSpeedFactor hints are each two
// adjacent literals that the compiler joins into one. The two DownForce rows have the same text
// but must both stay, or the later hints would move up by one field.
constexpr auto LabelHintRows = std::to_array<std::string_view>({
    // Weight
    "Urči váhu vozu v kilogramech. Souvisí s faktorem posunu.",
    // HitPoints
    "Množství poškození před explozí.",
    // TurnRadius
    "Poloměr otáčení v metrech. Souvisí s rozvorem.",
    // Wheelbase
    "Faktor vzdálenosti mezi předními a zadními koly.",
    // DownForceFront
    "Pohybový odpor,který udrží kola na zemi,v KG.Závisí na váze,rychlosti a faktoru posunu.",
    // DownForceRear
    "Pohybový odpor,který udrží kola na zemi,v KG.Závisí na váze,rychlosti a faktoru posunu.",
    // PushFactor1
    "Hodnota bočního nárazu v KG.Faktor setrvačnosti váhy.",
    // PushFactor2
    "Hodnota předního nárazu v KG.Faktor setrvačnosti váhy.",
    // FinalDriveRatio
    "Stupeň rozdílnosti.Nižší dělá rychlejší  u nákladů na energii.",
    // Gears
    "Počet převodů do předu.",
    // GearFactor
    "Tato hodnota určuje faktor ot./min do rychlosti.Nižší hodnota docílí rychlejší převod,a vyšší hodnota vezme "
    "delší.",
    // GearSpeedFactor
    "Určuje délku hnacího ústrojí.Závisí na rychlosti a ot./min.Menší hodnota se blíží k uzavření stupňe "
    "převodovky,vyšší hodnota se blíží řadičce.",
    // ShiftDelayTicks
    "Číslo chodu na změnu hnacího ústrojí.Časový faktor.",
    // MaxPower
    "Maximální teoretická výstupní síla při MAXIMU ot./min.",
    // MaxSpeedKMH
    "Maximální rychlost vozu.",
    // RedLineRPM
    "Určuje skutečný vrcholný limit ot./min.Bod,v kterém AUTOMAT za řadí.",
    // MaxRPM
    "Teoretické MAXIMUM ot./min.",
    // IdleRPM
    "Identifikátor ot./min.",
    // PowerBandPeakRPM
    "Vrcholný bod křivky kde skupinová síla KW nastane.",
    // PowerBandKwhi
    "Maximální výstupní síla při skup.síle ot./min.90% MAX.síly.",
    // PowerBandKwlo
    "Minimální výstupní síla při skup.síle ot./min .50% sil.skupiny KW.",
    // PowerBandRPMlo
    "Nejnižší bod sil.skup.křivky.Určuje nejvyšší bod nejnižší poloviny křivky.",
    // PowerBandRPMhi
    "Nevyšší bod sil.skup.křivky.Určuje nejvyšší bod vrcholné poloviny křivky.",
    // SpeedModifier
    "Využít na vyrovnaní param pro Ford T auto.",
});

// The drive flags follow the value fields in the catalogue, so row 0 here belongs to position 24
// and row 1 to position 25.
constexpr auto FlagHintRows = std::to_array<std::string_view>({
    // RWDonoff
    "Pohon zadních kol zapnut/vypnut",
    // FWDonoff
    "Pohon předních kol zapnut/vypnut",
});

}  // namespace

// A comma lost between two rows would merge their hints and leave 23 rows, which stops the build
// here. Rows in the wrong order are not noticed.
static_assert(EditHintRows.size() == ValueFieldCount, "one edit hint for each value field");
static_assert(LabelHintRows.size() == ValueFieldCount, "one label hint for each value field");
static_assert(FlagHintRows.size() == FlagFieldCount, "one hint for each drive flag");

// The header's extern declarations give these const arrays external linkage. Their views point
// into string literals, which last as long as the program, so a caller may keep a view without
// copying the text.
const std::array<std::string_view, ValueFieldCount> ValueEditHints = EditHintRows;
const std::array<std::string_view, ValueFieldCount> ValueLabelHints = LabelHintRows;
const std::array<std::string_view, FlagFieldCount> FlagHints = FlagHintRows;

std::string DiscardTypedQuestion(const std::string& listText) {
    return "Discard the values typed for " + listText + "?";
}

// `listText` goes in as it is given: "cars.bin" and "Ford T" give "cars.bin has changed on disk:
// Ford T is no longer where it was; the cars are listed afresh".
std::string CarMovedMessage(const std::string& fileName, const std::string& listText) {
    return fileName + " has changed on disk: " + listText +
           " is no longer where it was; the cars are listed afresh";
}

std::string FileErrorText(const std::string& text, const std::string& reason) {
    // The separator is added only with a reason, so that a text without one does not end in ": ".
    // "Cannot read" with "Access denied" gives "Cannot read: Access denied".
    return reason.empty() ? text : text + ": " + reason;
}

// `field` counts only for the Field kind, where it must be 0 to 25; the default of -1 serves the
// other three kinds.
TAccessibleText MainControlAccessible(TControlKind kind, int field) {
    switch (kind) {
        case TControlKind::CarList: return {MainFormTexts.CarNameBoxName, MainFormTexts.CarNameBoxHint};
        case TControlKind::SaveButton: return {MainFormTexts.SaveButton, MainFormTexts.SaveButtonHint};
        case TControlKind::CopyButton: return {MainFormTexts.CopyButton, MainFormTexts.CopyButtonHint};
        // Leaves the switch for the lookup by position below. A kind added to the enum without its
        // own case would also end up there and be taken for a field.
        case TControlKind::Field: break;
    }
    // Position 3 gives the caption of Wheelbase and "Factor of distance between front and rear
    // wheels"; position 24 is the first to go past this line, to FlagHints[24 - 24].
    if (field < ValueFieldCount) return {FieldCaption(field), ValueEditHints[static_cast<std::size_t>(field)]};
    return {FieldCaption(field), FlagHints[static_cast<std::size_t>(field - ValueFieldCount)]};
}

}  // namespace ombrelux
