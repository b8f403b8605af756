/*
 * Starts the editor child program, as an unprivileged user when asked, and collects what it
 * prints. CommandLine builds the argument list that the constructor hands to Process. ReadLine
 * alone takes output from Process and appends it to Lines, so WaitForLine and Wait each carry on
 * where the other stopped.
 */
#include "EditorChildProcess.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include <unistd.h>

namespace ombrelux::test {

namespace {

const char* const SetprivCandidates[] = {"/usr/bin/setpriv", "/bin/setpriv", "/usr/sbin/setpriv"};

std::optional<std::string> SetprivPath() {
    for (const char* candidate : SetprivCandidates)
        if (::access(candidate, X_OK) == 0) return candidate;
    return std::nullopt;
}

std::vector<std::string> CommandLine(const std::vector<std::string>& arguments, bool unprivileged) {
    std::vector<std::string> command;
    // For a caller who is not root the request is dropped: the child then runs as that same user.
    if (unprivileged && ::geteuid() == 0) {
        const auto setpriv = SetprivPath();
        if (!setpriv) throw std::runtime_error("setpriv is not available");
        const std::string id = std::to_string(UnprivilegedId);
        command = {*setpriv, "--reuid=" + id, "--regid=" + id, "--clear-groups"};
    }
    command.push_back(OMBRELUX_EDITOR_CHILD);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

}  // namespace

TEditorChild::TEditorChild(const std::vector<std::string>& arguments, bool unprivileged)
    : Process(CommandLine(arguments, unprivileged)) {}

TEditorChild::~TEditorChild() = default;

bool TEditorChild::ReadLine() {
    std::string line;
    if (!Process.ReadLine(line)) return false;
    Lines.push_back(std::move(line));
    return true;
}

bool TEditorChild::WaitForLine(std::string_view prefix) {
    while (ReadLine())
        if (Lines.back().starts_with(prefix)) return true;
    return false;
}

void TEditorChild::Kill() {
    Process.Kill();
    // Lines printed before the kill still end up in Lines.
    Wait();
}

int TEditorChild::Wait() {
    // Reading to the end first keeps the child from blocking on a full output pipe. A paused child
    // must be sent its line before this, since its output does not end while it waits.
    while (ReadLine()) {
    }
    return Process.Wait();
}

bool TChildRun::Shows(const std::string& line) const {
    return std::find(Lines.begin(), Lines.end(), line) != Lines.end();
}

TChildRun RunEditorChild(const std::vector<std::string>& arguments, bool unprivileged) {
    TEditorChild child(arguments, unprivileged);
    TChildRun run;
    run.ExitCode = child.Wait();
    run.Lines = child.Lines;
    return run;
}

std::optional<std::string> UnprivilegedUnavailable() {
    if (::geteuid() != 0) return std::nullopt;
    if (!SetprivPath()) return "setpriv is not available";
    // Having setpriv is not enough, as the switch itself may be forbidden; a run that does nothing
    // else tries it.
    if (RunEditorChild({"probe"}, true).ExitCode != 0) return "cannot switch to an unprivileged user";
    return std::nullopt;
}

void GiveToUnprivileged(const std::string& path) {
    if (::geteuid() == 0 && ::chown(path.c_str(), UnprivilegedId, UnprivilegedId) != 0)
        throw std::runtime_error("cannot give " + path + " to nobody");
}

}  // namespace ombrelux::test
