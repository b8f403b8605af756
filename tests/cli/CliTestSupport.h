#pragma once

// Runs ombrelux-cli in-process on files made by TVehicleFileBuilder.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/VehicleFileBuilder.h"

namespace ombrelux::test {

using Bytes = std::vector<std::uint8_t>;

struct TRun {
    int Status;
    std::string Out;
    std::string Err;
};

TRun RunTool(std::vector<std::string> args);
std::vector<std::string> Lines(const std::string& text);
void WriteText(const std::string& path, const std::string& text);

// Three cars of 1784 bytes at file offsets 8, 1792 and 3576: "fordtco",
// "alfa" and "custom".
class TCliFixture : public ::testing::Test {
protected:
    TCliFixture();

    void Save() { Builder.Save(Path); }
    Bytes File() const { return ReadFileBytes(Path); }

    // An error: status, nothing on stdout, one line on stderr.
    static void ExpectError(const TRun& run, int status, const std::string& what);
    // An input error whose line names the vehicle file and holds `text`.
    void ExpectFileError(const TRun& run, const std::string& text) const;

    TTempDir Dir;
    const std::string Path = Dir.File("cars.bin");
    const std::string BackupPath = Dir.File("cars.bak");
    TVehicleFileBuilder Builder;
};

}  // namespace ombrelux::test
