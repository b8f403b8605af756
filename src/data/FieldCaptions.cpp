#include "data/FieldCaptions.h"

namespace ombrelux {

namespace {

// Sized by its rows, so that a missing or extra caption cannot pass unseen.
constexpr auto Captions = std::to_array<std::string_view>({
    "Hmotnost v kg",                   // Weight
    "Body úderu",                      // HitPoints
    "Poloměr otáčení",                 // TurnRadius
    "Rozvor",                          // Wheelbase
    "Snížení síly předku",             // DownForceFront
    "Snížení síly zadku",              // DownForceRear
    "Faktor posunu-1",                 // PushFactor1
    "Faktor posunu-2",                 // PushFactor2
    "Konečný podíl pohonu",            // FinalDriveRatio
    "Převodovka",                      // Gears
    "Faktor převodovky",               // GearFactor
    "Faktor rychlosti převodovky",     // GearSpeedFactor
    "Změna zpoždění chodu",            // ShiftDelayTicks
    "Maximální síla",                  // MaxPower
    "Maximální rychlost Km/h",         // MaxSpeedKMH
    "Červená linka otáček/min",        // RedLineRPM
    "Maximum otáček/min",              // MaxRPM
    "Neužitečné otáčky/min",           // IdleRPM
    "Síla vrcholných otáček/min",      // PowerBandPeakRPM
    "Vysoká síla skupiny KW",          // PowerBandKwhi
    "Nízká síla skupiny KW",           // PowerBandKwlo
    "Nízká síla skupiny otáček/min",   // PowerBandRPMlo
    "Vysoká síla skupiny otáček/min",  // PowerBandRPMhi
    "Modifikátor rychlosti",           // SpeedModifier
    "Pohon zadních kol",               // RWDonoff
    "Pohon předních kol",              // FWDonoff
});

}  // namespace

static_assert(Captions.size() == FieldCount, "one caption for each field");

const std::array<std::string_view, FieldCount> FieldCaptions = Captions;

}  // namespace ombrelux
