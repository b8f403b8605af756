#pragma once

#include <memory>
#include <streambuf>
#include <vector>

#include "platform/FileSystem.h"

namespace ombrelux {

// The program's standard input, read through OpenOwnStream. A read that
// fails throws ECliError with the system's reason ("Is a directory", "Bad
// file descriptor"), which an istream passes on when badbit is among its
// exceptions(); std::cin would take such a failure for the end of the input.
class TStandardInputBuffer final : public std::streambuf {
public:
    explicit TStandardInputBuffer(TFileSystem& files = SystemFileSystem());

protected:
    int_type underflow() override;

private:
    TFileSystem& Files;
    std::unique_ptr<TFile> Stream;  // opened by the first read
    std::vector<char> Buffer;
};

}  // namespace ombrelux
