#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace ombrelux::test {

// Files held in memory, with the semantics of the system's files that the
// editor relies on: Read and ReadWrite open existing files only, CreateNew
// refuses an existing name, a write past the end lengthens the file, a rename
// replaces its target. Fast and deterministic, for running the loader and the
// editor over many thousands of inputs.
class TMemoryFileSystem : public TFileSystem {
public:
    std::unique_ptr<TFile> Open(const std::string& path, TOpenMode mode) override;
    bool Rename(const std::string& from, const std::string& to) override;
    bool Remove(const std::string& path) override;
    // Every file is a regular file that its owner may write; there are no links.
    std::optional<TFileStatus> Status(const std::string& path) override;
    std::optional<std::string> ResolveLinks(const std::string& path) override;
    std::optional<bool> SameFile(const std::string& a, const std::string& b) override;
    std::optional<TFileIdentity> Identity(const std::string& path) override;

    void Put(const std::string& path, std::vector<std::uint8_t> bytes);
    // The bytes of `path`, or nothing when there is no such file.
    std::optional<std::vector<std::uint8_t>> Get(const std::string& path) const;
    std::vector<std::string> Names() const;

private:
    std::map<std::string, std::shared_ptr<std::vector<std::uint8_t>>> Files;
};

}  // namespace ombrelux::test
