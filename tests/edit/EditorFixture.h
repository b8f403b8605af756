#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "edit/Editor.h"
#include "support/FaultyFileSystem.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "support/VehicleFileBuilder.h"

namespace ombrelux::test {

// Three cars of 1784 bytes in cars.bin, opened in an editor whose questions
// are answered from Dialogs.Answers and whose file access may be failed.
class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override;

    std::vector<std::uint8_t> FileBytes() const { return ReadFileBytes(Path); }

    TTempDir Dir;
    std::string Path = Dir.File("cars.bin");
    std::string BackupPath = Dir.File("cars.bak");
    TVehicleFileBuilder Builder;
    TScriptedDialogs Dialogs;
    TFaultyFileSystem Files;
    std::unique_ptr<TEditor> Editor;
};

// `bytes` with `patch` written at `offset`.
std::vector<std::uint8_t> Patched(std::vector<std::uint8_t> bytes, std::size_t offset,
                                  const std::vector<std::uint8_t>& patch);

}  // namespace ombrelux::test
