#pragma once

#include <cstddef>
#include <cstdint>

namespace ombrelux::fuzz {

// Takes `data` as a vehicle file held in memory and runs the editor over it:
// the load; for an accepted file every record shown, a save of a changed form
// and a body copy, each with a backup. After every step the file must hold
// exactly the bytes the step meant to write and keep its size, the backup must
// hold the file as it was before the step, and the records in memory must
// match the file. A broken promise is printed to stderr and aborts.
void RunVehicleFileHarness(const std::uint8_t* data, std::size_t size);

}  // namespace ombrelux::fuzz
