#pragma once

#include <string>

namespace ombrelux::fuzz {

// A harness's promise: when it does not hold, `what` goes to stderr and the
// process aborts, which libFuzzer and the replay both report as a failure.
void Check(bool holds, const std::string& what);

}  // namespace ombrelux::fuzz
