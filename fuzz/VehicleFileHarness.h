#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ombrelux::fuzz {

// What the harness does besides loading: the record and value row it saves a
// changed form of, which drive flags it ticks or clears, and the records of
// the body copy. Record choices are taken modulo the record count.
struct TVehicleChoices {
    std::uint8_t SavedRecord = 0;
    std::uint8_t SavedRow = 0;  // modulo the 24 value rows
    bool ToggleRWD = true;
    bool ToggleFWD = false;
    std::uint8_t CopySource = 0;
    std::uint8_t CopyDestination = 1;
};

// The harness input that runs `choices` over `file`: the file's bytes, then
// the 6 bytes of the choices.
std::vector<std::uint8_t> VehicleHarnessInput(std::vector<std::uint8_t> file, const TVehicleChoices& choices);

// Takes the choices from the end of `data` (FuzzedDataProvider) and the rest
// as a vehicle file held in memory, and runs the editor over it: the load;
// for an accepted file every record shown, a save of a changed form and a
// body copy, each with a backup. After every step the file must hold exactly
// the bytes the step meant to write and keep its size, the backup must hold
// the file as it was before the step, and the records in memory must match
// the file. A broken promise is printed to stderr and aborts.
void RunVehicleFileHarness(const std::uint8_t* data, std::size_t size);

}  // namespace ombrelux::fuzz
