// The process making a large backup is killed at random moments. Under the
// backup name there must then be the earlier backup or the complete new one,
// never a part of it; a temporary copy beside it may stay after a kill.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

#include "EditorChildProcess.h"
#include "support/TempDir.h"
#include "support/VehicleFileBuilder.h"

namespace ombrelux::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// The whole file in one read: 64 MiB byte by byte is slow under the sanitizers.
Bytes WholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error("cannot read " + path);
    Bytes bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) throw std::runtime_error("cannot read " + path);
    return bytes;
}

constexpr std::size_t LargeTrailer = std::size_t{64} << 20;
constexpr int Kills = 30;
// Kills that must land in the middle of a copy, after its temporary file was
// made and before it was renamed; more runs are made, up to MaxKills in all,
// while fewer did.
constexpr int MinimumMidCopyKills = 10;
constexpr int MaxKills = 120;

TEST(BackupCrashTest, KilledBackupLeavesTheEarlierOrTheCompleteOne) {
    TTempDir dir;
    const std::string path = dir.File("cars.bin");
    const std::string backup = dir.File("cars.bak");
    // Three cars and 64 MiB behind them: the table loads at once, and the
    // backup copies every byte.
    TVehicleFileBuilder builder;
    builder.AddCar("fordtco");
    builder.AddCar("taxi");
    builder.AddCar("Flamer");
    std::mt19937_64 random(7);
    Bytes trailer(LargeTrailer);
    for (std::size_t i = 0; i < trailer.size(); i += 8) {
        const std::uint64_t bits = random();
        std::memcpy(trailer.data() + i, &bits, 8);
    }
    builder.SetTrailer(std::move(trailer));
    const Bytes file = builder.Bytes();
    WriteFileBytes(path, file);
    const Bytes earlier{'e', 'a', 'r', 'l', 'i', 'e', 'r'};

    // One backup to its end tells how long the copy takes.
    WriteFileBytes(backup, earlier);
    Clock::duration copyTime{};
    {
        TEditorChild child({"backup", path});
        ASSERT_TRUE(child.WaitForLine("question: "));
        const auto start = Clock::now();
        ASSERT_EQ(child.Wait(), 0);
        copyTime = Clock::now() - start;
        ASSERT_EQ(WholeFile(backup), file);
    }

    int earlierFound = 0, completeFound = 0, strays = 0, runs = 0;
    // The kills fall at random within a window that starts as long as the
    // measured copy. A loaded machine copies faster or slower from one run to
    // the next: a kill that finds the copy complete shortens the window, one
    // in the middle lengthens it a little, so that most kills land in the copy
    // and some after it.
    double window = static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(copyTime).count());
    for (int run = 0; run < MaxKills && (run < Kills || strays < MinimumMidCopyKills); ++run) {
        ++runs;
        SCOPED_TRACE("run " + std::to_string(run));
        // Every third run has no earlier backup: the first backup of a file.
        const bool hadEarlier = run % 3 != 0;
        if (hadEarlier) {
            WriteFileBytes(backup, earlier);
        } else {
            std::filesystem::remove(backup);
        }
        TEditorChild child({"backup", path});
        // The question comes right before the copy starts.
        ASSERT_TRUE(child.WaitForLine("question: "));
        std::this_thread::sleep_for(std::chrono::microseconds(
            std::uniform_int_distribution<long long>(0, static_cast<long long>(window))(random)));
        child.Kill();
        bool complete = false;

        if (std::filesystem::exists(backup)) {
            const Bytes found = WholeFile(backup);
            if (found == file) {
                ++completeFound;
                complete = true;
            } else {
                ASSERT_TRUE(hadEarlier) << "a backup appeared that is not the complete copy (" << found.size()
                                        << " bytes)";
                ASSERT_EQ(found, earlier) << "the backup is neither the earlier one nor the complete copy ("
                                          << found.size() << " bytes)";
                ++earlierFound;
            }
        } else {
            ASSERT_FALSE(hadEarlier) << "the earlier backup is gone";
            ++earlierFound;
        }
        ASSERT_TRUE(std::filesystem::exists(path));
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            const std::string name = entry.path().filename().string();
            if (name == "cars.bin" || name == "cars.bak") continue;
            ASSERT_TRUE(name.starts_with(".ombrelux-")) << name;
            ++strays;
            std::filesystem::remove(entry.path());
        }
        window *= complete ? 0.8 : 1.05;
    }
    EXPECT_EQ(WholeFile(path), file) << "the vehicle file itself is only read";
    std::printf("kills: %d, earlier backup found %d times, complete copy %d times, %d temporary copies left; "
                "a whole copy takes %lld ms, the last kills fell within %.0f ms\n",
                runs, earlierFound, completeFound, strays,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(copyTime).count()),
                window / 1000);
    EXPECT_GE(strays, MinimumMidCopyKills) << "too few kills landed in the middle of a copy to tell anything";
}

}  // namespace
}  // namespace ombrelux::test
