#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace ombrelux::test {

// The system's files with injected failures: every operation (open, seek,
// size, read, write, chmod, identity, lock, close, rename, remove, status,
// resolve, same) is counted from 1, and the operation numbered FailAt fails,
// once or, with Persistent, together with every operation after it. A failed
// write or close may leave part of the data written, as a full disk does.
// Another program's change to the files can be put in the same way: Change
// runs right before the operation numbered ChangeAt.
class TFaultyFileSystem : public TFileSystem {
public:
    std::unique_ptr<TFile> Open(const std::string& path, TOpenMode mode) override;
    bool Rename(const std::string& from, const std::string& to) override;
    bool Remove(const std::string& path) override;
    std::optional<TFileStatus> Status(const std::string& path) override;
    std::optional<std::string> ResolveLinks(const std::string& path) override;
    std::optional<bool> SameFile(const std::string& a, const std::string& b) override;
    std::optional<TFileIdentity> Identity(const std::string& path) override;

    // True when the operation about to run shall fail; counts it.
    // An injected failure reads "Input/output error".
    bool NextFails(const char* what);
    // Takes the system's reason when an operation passed on to it failed.
    bool Passed(bool succeeded);

    int FailAt = 0;  // 0: nothing fails
    bool Persistent = false;
    // A failed write takes no byte, as a write into a hole of a sparse file
    // on a full disk does.
    bool WritesNothingOnFailure = false;
    int ChangeAt = 0;  // 0: nothing changes
    std::function<void()> Change;
    // Runs right before every operation, with its name.
    std::function<void(const std::string& what)> Before;
    // Paths whose opens fail whatever the count (a file made unreadable).
    std::vector<std::string> Unopenable;
    int Operations = 0;
    std::vector<std::string> Log;  // one entry per operation, "!" marks a failure
};

}  // namespace ombrelux::test
