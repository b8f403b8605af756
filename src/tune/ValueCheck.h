#pragma once

// Values a tuner wants to hear about before starting the game.

#include <string>
#include <vector>

#include "data/CarRecord.h"

namespace ombrelux {

struct TValueWarning {
    int Index;                // the record
    const char* Kind;         // "flag-value", "no-drive", "not-finite", "rpm-order", "not-positive"
    std::vector<int> Fields;  // catalogue positions
    std::string Message;
};

// The warnings about the records, record by record, each record's in the
// order above.
std::vector<TValueWarning> CheckValues(const std::vector<TCarRecord>& records);

}  // namespace ombrelux
