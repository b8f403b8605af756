// Two runs of the program that write one car at the same moment, started
// together 100 times for each kind of writer: the car ends with every value
// of one run, never a mix, and a run that says it wrote did, while the other
// either wrote all of its values before or was refused with its reason.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ThreeCars.h"
#include "data/FieldCatalogue.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

namespace ombrelux::test {
namespace {

enum class TSecond { Set, Import, Restore, Copy, Window };

std::string SecondName(TSecond second) {
    switch (second) {
    case TSecond::Set: return "Set";
    case TSecond::Import: return "Import";
    case TSecond::Restore: return "Restore";
    case TSecond::Copy: return "Copy";
    case TSecond::Window: return "Window";
    }
    return "?";
}

// The two values both runs write, Weight and HitPoints, of car 0.
constexpr int WrittenFields[] = {0, 1};

class TwoWritersTest : public ::testing::TestWithParam<TSecond> {
protected:
    void SetUp() override {
        TVehicleFileBuilder second = ThreeCars();
        for (const int field : WrittenFields) second.SetFloat(0, FieldRecordOffset(field), 2002.0f);
        // What copy and restore take the second run's values from.
        for (const int field : WrittenFields) Builder.SetFloat(2, FieldRecordOffset(field), 2002.0f);
        WriteFileBytes(BackupPath, second.Bytes());
        const std::string tune = "{\"format\": \"ombrelux-tune\", \"version\": 1, \"cars\": [{\"name\": \"fordtco\", "
                                 "\"fields\": {\"Weight\": 2002, \"HitPoints\": 2002}}]}";
        WriteFileBytes(TunePath, std::vector<std::uint8_t>(tune.begin(), tune.end()));
    }

    std::vector<std::string> SecondCommand() const {
        switch (GetParam()) {
        case TSecond::Set: return {OMBRELUX_CLI, "set", Path, "fordtco", "Weight=2002", "HitPoints=2002"};
        case TSecond::Import: return {OMBRELUX_CLI, "import", Path, TunePath};
        case TSecond::Restore: return {OMBRELUX_CLI, "restore", Path, "fordtco"};
        case TSecond::Copy: return {OMBRELUX_CLI, "copy", Path, "2", "0"};
        case TSecond::Window: return {OMBRELUX_EDITOR_CHILD, "save", Path, "no", "0,1", "2002"};
        }
        return {};
    }

    float ValueAt(const std::vector<std::uint8_t>& bytes, int field) const {
        float value = 0;
        std::memcpy(&value, bytes.data() + Builder.Offset(0) + FieldRecordOffset(field), sizeof value);
        return value;
    }

    TTempDir Dir;
    const std::string Path = Dir.File("cars.bin");
    const std::string BackupPath = Dir.File("cars.bak");
    const std::string TunePath = Dir.File("tune.json");
    TVehicleFileBuilder Builder = ThreeCars();
};

TEST_P(TwoWritersTest, EveryRunsValuesAreAllThereOrItIsRefused) {
    // The window tells a refusal with its own exit code; the tool with 2.
    const int refused = GetParam() == TSecond::Window ? 1 : 2;
    for (int run = 0; run < 100; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        Builder.Save(Path);
        TChildProcess first({OMBRELUX_CLI, "set", Path, "fordtco", "Weight=1001", "HitPoints=1001"},
                            Dir.File("1.out"), Dir.File("1.err"));
        TChildProcess second(SecondCommand(), Dir.File("2.out"), Dir.File("2.err"));
        const int firstStatus = first.Wait();
        const int secondStatus = second.Wait();
        ASSERT_TRUE(firstStatus == 0 || firstStatus == 2) << firstStatus << ReadText(Dir.File("1.err"));
        ASSERT_TRUE(secondStatus == 0 || secondStatus == refused)
            << secondStatus << ReadText(Dir.File("2.err")) << ReadText(Dir.File("2.out"));
        const auto bytes = ReadFileBytes(Path);
        const float weight = ValueAt(bytes, WrittenFields[0]);
        ASSERT_EQ(ValueAt(bytes, WrittenFields[1]), weight) << "one value of each run";
        ASSERT_TRUE((weight == 1001.0f && firstStatus == 0) || (weight == 2002.0f && secondStatus == 0))
            << weight << " from a run that was refused: " << firstStatus << " " << secondStatus;
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, TwoWritersTest,
                         ::testing::Values(TSecond::Set, TSecond::Import, TSecond::Restore, TSecond::Copy,
                                           TSecond::Window),
                         [](const auto& info) { return SecondName(info.param); });

}  // namespace
}  // namespace ombrelux::test
