#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "SeedCorpus.h"

namespace ombrelux::fuzz {

// A fuzz target as the replay and the seed writer know it, by the name of its
// folders under fuzz/corpus and fuzz/regressions.
struct TFuzzTarget {
    std::string_view Name;
    void (*Run)(const std::uint8_t* data, std::size_t size);
    std::vector<TSeed> (*Seeds)();
};

// vehicle_file and tune_document; nullptr for any other name.
const TFuzzTarget* FindFuzzTarget(std::string_view name);

}  // namespace ombrelux::fuzz
