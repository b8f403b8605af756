#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "support/ChildProcess.h"

namespace ombrelux::test {

// The user the permission tests run their child as: "nobody".
inline constexpr uid_t UnprivilegedId = 65534;

// Runs the editor child program (tests/faults/EditorChild.cpp), its output
// read line by line; killed and reaped when it goes, if still running.
class TEditorChild {
public:
    // With `unprivileged`, as "nobody" (through setpriv when we are root).
    explicit TEditorChild(const std::vector<std::string>& arguments, bool unprivileged = false);
    ~TEditorChild();
    TEditorChild(const TEditorChild&) = delete;
    TEditorChild& operator=(const TEditorChild&) = delete;

    // Reads output lines until one starts with `prefix`; false at the end of the output.
    bool WaitForLine(std::string_view prefix);
    // Sends one line to the child's input.
    void Send(const std::string& line) { Process.Send(line); }
    void Kill();
    // Waits for the end; the exit code, or -1 when a signal ended it.
    int Wait();

    std::vector<std::string> Lines;  // every line read so far

private:
    bool ReadLine();
    TChildProcess Process;
};

// Runs the child to its end; its exit code and output lines.
struct TChildRun {
    int ExitCode = -1;
    std::vector<std::string> Lines;
    bool Shows(const std::string& line) const;
};
TChildRun RunEditorChild(const std::vector<std::string>& arguments, bool unprivileged = false);

// Why a child cannot run as "nobody" here, or nothing when it can.
std::optional<std::string> UnprivilegedUnavailable();

// Gives `path` to "nobody" when we are root; otherwise it is ours already.
void GiveToUnprivileged(const std::string& path);

}  // namespace ombrelux::test
