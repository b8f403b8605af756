#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ombrelux::fuzz {

struct TSeed {
    std::string Name;  // a file name: what the input holds
    std::vector<std::uint8_t> Bytes;
};

// Vehicle files made by our own code: valid tables of several record lengths,
// and the framings the loader must refuse (empty, truncated, oversized and
// negative lengths and counts, names without NUL, odd flag bytes and values).
std::vector<TSeed> SeedCorpus();

}  // namespace ombrelux::fuzz
