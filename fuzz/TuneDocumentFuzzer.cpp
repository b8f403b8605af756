/*
 * Passes each input of libFuzzer unchanged to the tune document harness.
 */
#include <cstddef>
#include <cstdint>

#include "TuneDocumentHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ombrelux::fuzz::RunTuneDocumentHarness(data, size);
    return 0;
}
