#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ombrelux::test {

// The whole of a file, or of what a pipe carries until its writer closes it;
// throws std::runtime_error when it cannot be opened.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
std::string ReadText(const std::string& path);

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> LittleEndianFloat(float value);

}  // namespace ombrelux::test
