/*
 * Passes each libFuzzer input to the vehicle file harness, which aborts on a failure.
 */
#include <cstddef>
#include <cstdint>

#include "VehicleFileHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ombrelux::fuzz::RunVehicleFileHarness(data, size);
    return 0;
}
