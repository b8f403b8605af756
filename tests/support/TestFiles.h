#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ombrelux::test {

// The path of a UTF-8 file name, as the program holds names; on Windows a
// path made of the narrow text would read it in the ANSI code page.
std::filesystem::path FsPath(const std::string& utf8);

// The whole of a file, or of what a pipe carries until its writer closes it;
// throws std::runtime_error when it cannot be opened.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
std::string ReadText(const std::string& path);

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> LittleEndianFloat(float value);

}  // namespace ombrelux::test
