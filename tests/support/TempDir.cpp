/*
 * Claims a folder by creating it under a random name, and gives it up again without throwing.
 */
#include "support/TempDir.h"

#include <filesystem>
#include <random>
#include <stdexcept>

namespace ombrelux::test {

TTempDir::TTempDir() {
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("ombrelux-test-" + std::to_string(random()));
        // False means the name is taken, so another number is tried; other failures throw.
        if (std::filesystem::create_directory(candidate)) {
            Root = candidate.string();
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TTempDir::~TTempDir() {
    std::error_code ignored;
    // Without owner rights remove_all could not empty a folder that a test had locked.
    std::filesystem::permissions(Root, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(Root, ignored);
}

}  // namespace ombrelux::test
