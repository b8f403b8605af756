// Writes the seed corpus into a folder, one file per seed.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "SeedCorpus.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    int written = 0;
    for (const auto& seed : ombrelux::fuzz::SeedCorpus()) {
        std::ofstream out(folder / seed.Name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(seed.Bytes.data()), static_cast<std::streamsize>(seed.Bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", (folder / seed.Name).string().c_str());
            return 1;
        }
        ++written;
    }
    std::printf("%d seeds in %s\n", written, folder.string().c_str());
    return 0;
}
