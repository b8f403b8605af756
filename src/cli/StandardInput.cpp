/*
 * Supplies an istream with the process's standard input in blocks of up to 64 KiB, reporting a
 * failure as an exception and not as the end of input.
 */
#include "cli/StandardInput.h"

#include <cstdint>

#include "cli/Cli.h"
#include "cli/CliOutput.h"

namespace ombrelux {

TStandardInputBuffer::TStandardInputBuffer(TFileSystem& files) : Files(files), Buffer(std::size_t{64} * 1024) {}

TStandardInputBuffer::int_type TStandardInputBuffer::underflow() {
    if (!Stream) Stream = OpenOwnStream(Files, 0);
    // A failed open counts as -1, sharing the error path of a failed read.
    const std::int64_t count = Stream ? Stream->ReadUpTo(Buffer.data(), Buffer.size()) : -1;
    if (count < 0) throw ECliError(CliInputError, WithReason(StandardInputUnreadable, Files.LastError()));
    if (count == 0) return traits_type::eof();
    setg(Buffer.data(), Buffer.data(), Buffer.data() + count);
    return traits_type::to_int_type(*gptr());
}

}  // namespace ombrelux
