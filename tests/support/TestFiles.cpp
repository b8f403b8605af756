/*
 * Moves whole files between disk and memory for the tests. ReadThroughStream goes through the
 * program's own TFileSystem, the other readers and the writer through the standard streams, with
 * FsPath turning the name into a path first.
 */
#include "support/TestFiles.h"

#include <bit>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace ombrelux::test {

std::filesystem::path FsPath(const std::string& utf8) {
#ifdef _WIN32
    // The u8string type tells path that the bytes are UTF-8, whatever the code page.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
#else
    return std::filesystem::path(utf8);
#endif
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(FsPath(path), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadText(const std::string& path) {
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    return {bytes.begin(), bytes.end()};
}

std::optional<std::string> ReadThroughStream(TFileSystem& files, const std::string& path) {
    auto file = files.Open(path, TOpenMode::ReadStream);
    if (!file) return std::nullopt;
    std::string text;
    char buffer[4096];
    std::int64_t count = 0;
    while ((count = file->ReadUpTo(buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(count));
    // Closed before the read is judged, so a failed read closes the file too; the text gathered
    // until then is dropped.
    const bool closed = file->Close();
    if (count < 0 || !closed) return std::nullopt;
    return text;
}

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<std::uint8_t> LittleEndianFloat(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    // The shifts put the lowest byte first on any host: 1.0f is 0x3F800000 and gives 00 00 80 3F.
    return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits >> 16),
            static_cast<std::uint8_t>(bits >> 24)};
}

}  // namespace ombrelux::test
