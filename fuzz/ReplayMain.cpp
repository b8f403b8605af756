// Runs a fuzz target's harness without libFuzzer: over its seed corpus
// (--seeds) or over the given files and every file of the given folders. Any
// broken promise aborts, so the exit code tells the test command.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzTargets.h"

namespace {

using ombrelux::fuzz::TFuzzTarget;

void Replay(const TFuzzTarget& target, const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::printf("%s (%zu bytes)\n", name.c_str(), bytes.size());
    // Flushed before the harness runs, because abort() need not flush stdout: the last name
    // printed is then the input that broke a promise.
    std::fflush(stdout);
    target.Run(bytes.data(), bytes.size());
}

bool ReplayFile(const TFuzzTarget& target, const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.string().c_str());
        return false;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Replay(target, path.string(), bytes);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Without at least one input argument there is no lookup, so a missing input and an unknown
    // target both end in the usage text and exit code 2.
    const TFuzzTarget* target = argc >= 3 ? ombrelux::fuzz::FindFuzzTarget(argv[1]) : nullptr;
    if (target == nullptr) {
        std::fprintf(stderr, "usage: %s vehicle_file|tune_document --seeds | FILE_OR_FOLDER...\n", argv[0]);
        return 2;
    }
    int replayed = 0;
    // Seeds, folders and files may be mixed in one call and are replayed in the order given; the
    // first file that cannot be opened ends the run.
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--seeds") {
            for (const auto& seed : target->Seeds()) {
                Replay(*target, "seed " + seed.Name, seed.Bytes);
                ++replayed;
            }
        } else if (std::filesystem::is_directory(argument)) {
            // Not recursive: subfolders are skipped and not counted.
            for (const auto& entry : std::filesystem::directory_iterator(argument)) {
                if (!entry.is_regular_file()) continue;
                if (!ReplayFile(*target, entry.path())) return 1;
                ++replayed;
            }
        } else {
            if (!ReplayFile(*target, argument)) return 1;
            ++replayed;
        }
    }
    // A run that found no input, such as one over an empty folder, must not pass for a success, so
    // it exits with 1.
    if (replayed == 0) {
        std::fprintf(stderr, "nothing to replay\n");
        return 1;
    }
    std::printf("%d inputs replayed\n", replayed);
    return 0;
}
