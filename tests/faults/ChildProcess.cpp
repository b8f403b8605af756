/*
 * Runs the editor's child program with its standard input and output on pipes, and collects what
 * it prints. Output passes through ReadLine, which cuts Pending into Lines; WaitForLine and Wait
 * both draw on it, so no line is lost between them. Reaped records that the process has been
 * collected, after which Kill does nothing and Wait only returns the stored result. Under root the
 * child can be started through setpriv as an unprivileged user.
 */
#include "ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <stdexcept>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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
    // Only root can and need switch users; anyone else runs the child directly. setpriv replaces
    // itself with the command behind its options, so Pid still names the child.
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

TEditorChild::TEditorChild(const std::vector<std::string>& arguments, bool unprivileged) {
    const auto command = CommandLine(arguments, unprivileged);
    int output[2];
    int input[2];
    // O_CLOEXEC keeps the original descriptors out of the child, while the copies made by dup2
    // stay open there. Otherwise the child would hold a write end of its own input and never see
    // that input end.
    if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(input, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make pipes");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    // These pointers lead into the strings of `command`, which must stay unchanged until
    // posix_spawn returns.
    std::vector<char*> argv;
    for (const auto& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    const int spawned = ::posix_spawn(&Pid, argv[0], &actions, nullptr, argv.data(), environ);
    // The child's pipe ends are then closed on this side, whether or not it started: while
    // output[1] stayed open here, ReadLine would never meet the end of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    ::close(input[0]);
    Output = output[0];
    Input = input[1];
    if (spawned != 0) {
        ::close(Output);
        ::close(Input);
        throw std::runtime_error("cannot start " + command[0]);
    }
}

// Kill comes before the descriptors are closed, because its Wait still reads Output.
TEditorChild::~TEditorChild() {
    if (!Reaped) {
        Kill();
    }
    if (Output >= 0) ::close(Output);
    if (Input >= 0) ::close(Input);
}

// One read may bring several lines or a part of one. From "a\nb" the first call returns "a" and
// leaves "b" in Pending for the next. At the end of the output an unfinished rest still counts as
// a line.
bool TEditorChild::ReadLine() {
    for (;;) {
        const auto end = Pending.find('\n');
        if (end != std::string::npos) {
            Lines.push_back(Pending.substr(0, end));
            Pending.erase(0, end + 1);
            return true;
        }
        char buffer[4096];
        const ssize_t count = ::read(Output, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            if (!Pending.empty()) {
                Lines.push_back(Pending);
                Pending.clear();
                return true;
            }
            return false;
        }
        Pending.append(buffer, static_cast<std::size_t>(count));
    }
}

// Looks only at lines read from now on, not at those already in Lines.
bool TEditorChild::WaitForLine(std::string_view prefix) {
    while (ReadLine())
        if (Lines.back().starts_with(prefix)) return true;
    return false;
}

void TEditorChild::Send(const std::string& line) {
    // A child that has ended already must fail the test, not kill it.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string text = line + "\n";
    if (::write(Input, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("cannot write to the child");
}

void TEditorChild::Kill() {
    // Once reaped, the process number may belong to another process, which must not get the
    // signal.
    if (Reaped) return;
    ::kill(Pid, SIGKILL);
    Wait();
}

int TEditorChild::Wait() {
    if (!Reaped) {
        // The output is drained before waiting, since a child blocked on a full pipe would never
        // end.
        while (ReadLine()) {
        }
        while (::waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
        }
        Reaped = true;
    }
    // A child ended by a signal, as after Kill, has no exit code and gives -1.
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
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
    // Having setpriv is not enough, as the switch itself may be denied, so a trial run decides.
    if (RunEditorChild({"probe"}, true).ExitCode != 0) return "cannot switch to an unprivileged user";
    return std::nullopt;
}

void GiveToUnprivileged(const std::string& path) {
    if (::geteuid() == 0 && ::chown(path.c_str(), UnprivilegedId, UnprivilegedId) != 0)
        throw std::runtime_error("cannot give " + path + " to nobody");
}

}  // namespace ombrelux::test
