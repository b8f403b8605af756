// Writes a fuzz target's seed corpus into a folder, one file per seed.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "FuzzTargets.h"

int main(int argc, char** argv) {
    // The argument count is tested first, so argv[1] is read only when it exists.
    const ombrelux::fuzz::TFuzzTarget* target = argc == 3 ? ombrelux::fuzz::FindFuzzTarget(argv[1]) : nullptr;
    if (target == nullptr) {
        std::fprintf(stderr, "usage: %s vehicle_file|tune_document FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[2];
    // Makes missing parent folders as well and accepts a folder that exists. Files in it with the
    // name of a seed are overwritten; others stay.
    std::filesystem::create_directories(folder);
    int written = 0;
    for (const auto& seed : target->Seeds()) {
        std::ofstream out(folder / seed.Name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(seed.Bytes.data()), static_cast<std::streamsize>(seed.Bytes.size()));
        // The first failure ends the run, and the seeds written before it remain.
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", (folder / seed.Name).string().c_str());
            return 1;
        }
        ++written;
    }
    std::printf("%d seeds in %s\n", written, folder.string().c_str());
    return 0;
}
