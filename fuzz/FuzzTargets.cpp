/*
 * Ties each target name to its harness and its seed function in a compile-time table, and finds an
 * entry by exact, case-sensitive comparison of the name.
 */
#include "FuzzTargets.h"

#include <array>

#include "TuneDocumentHarness.h"
#include "VehicleFileHarness.h"

namespace ombrelux::fuzz {

namespace {

constexpr std::array Targets = {
    TFuzzTarget{"vehicle_file", RunVehicleFileHarness, VehicleSeedCorpus},
    TFuzzTarget{"tune_document", RunTuneDocumentHarness, TuneSeedCorpus},
};

}  // namespace

const TFuzzTarget* FindFuzzTarget(std::string_view name) {
    for (const TFuzzTarget& target : Targets)
        if (target.Name == name) return &target;
    return nullptr;
}

}  // namespace ombrelux::fuzz
