/*
 * Ends the process on a false condition, writing the text by its length so that a NUL inside
 * cannot cut it short.
 */
#include "HarnessCheck.h"

#include <cstdio>
#include <cstdlib>

namespace ombrelux::fuzz {

void Check(bool holds, const std::string& what) {
    if (holds) return;
    std::fprintf(stderr, "broken promise: ");
    std::fwrite(what.data(), 1, what.size(), stderr);
    std::fprintf(stderr, "\n");
    std::fflush(stderr);
    std::abort();
}

}  // namespace ombrelux::fuzz
