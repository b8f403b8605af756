#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ombrelux::fuzz {

struct TSeed {
    std::string Name;  // a file name: what the input holds
    std::vector<std::uint8_t> Bytes;
};

// Inputs of the vehicle file harness, made by our own builder: valid tables
// of several record lengths, and the framings the loader must refuse (empty,
// truncated, oversized and negative lengths and counts, names without NUL,
// odd flag bytes and values), each followed by the harness's choices.
std::vector<TSeed> VehicleSeedCorpus();

// Inputs of the tune document harness: documents written by our own writers
// (every kind of value, flags 0 to 255, names that need quoting or escaping),
// the broken documents the readers must refuse, and number texts.
std::vector<TSeed> TuneSeedCorpus();

}  // namespace ombrelux::fuzz
