#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/FaultyFileSystem.h"

namespace ombrelux::test {

// Runs a command with operation 1, 2, ... of `files` failing, once or from
// there on, until a run no longer reaches its fault; that run must succeed.
// `runAndCheck` runs the command with the given operation failing, checks
// the files and tells whether the command succeeded. Gives the number of the
// first operation that was not reached.
inline int SweepFaults(const TFaultyFileSystem& files, bool persistent, int limit,
                       const std::function<bool(int failAt)>& runAndCheck) {
    for (int failAt = 1;; ++failAt) {
        SCOPED_TRACE("operation " + std::to_string(failAt) + " fails" + (persistent ? " and all after it" : ""));
        const bool succeeded = runAndCheck(failAt);
        if (files.Operations < failAt) {
            EXPECT_TRUE(succeeded) << "a run without a fault failed";
            return failAt;
        }
        if (failAt >= limit) {
            ADD_FAILURE() << "the command never completes";
            return failAt;
        }
    }
}

}  // namespace ombrelux::test
