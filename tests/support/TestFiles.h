#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace ombrelux::test {

// The path of a UTF-8 file name, as the program holds names; on Windows a
// path made of the narrow text would read it in the ANSI code page.
std::filesystem::path FsPath(const std::string& utf8);

// The whole of a file, or of what a pipe carries until its writer closes it;
// throws std::runtime_error when it cannot be opened.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
std::string ReadText(const std::string& path);
// What the file layer reads of `path` opened as a stream (a file, or a pipe
// until its writer closes it), as the tune and the standard input are read;
// nothing when it cannot be opened, read or closed, with the reason in the
// LastError of `files`.
std::optional<std::string> ReadThroughStream(TFileSystem& files, const std::string& path);

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> LittleEndianFloat(float value);

}  // namespace ombrelux::test
