/*
 * Runs a command as a child process with posix_spawn and talks to it line by line over pipes, or
 * sends its output into files. Each constructor prepares file actions and hands them to Start,
 * which records the pid. ReadLine and Wait take from the same Output pipe and the Pending buffer,
 * so lines dropped by Wait cannot be read later. Reaped says that no child is left to signal or
 * wait for, which lets Kill and Wait be called again after the end.
 */
#include "support/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <stdexcept>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ombrelux::test {

TChildProcess::TChildProcess(const std::vector<std::string>& command) {
    int output[2];
    int input[2];
    // Without O_CLOEXEC the child would inherit Input's write end and never see its own input end.
    // The copies that dup2 makes lose the flag, so the child's 0 and 1 stay open.
    if (::pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("cannot make pipes");
    if (::pipe2(input, O_CLOEXEC) != 0) {
        ::close(output[0]);
        ::close(output[1]);
        throw std::runtime_error("cannot make pipes");
    }
    Output = output[0];
    Input = input[1];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    try {
        Start(command, actions);
    } catch (...) {
        ::close(output[1]);
        ::close(input[0]);
        ::close(Output);
        ::close(Input);
        throw;
    }
    ::close(output[1]);
    ::close(input[0]);
}

TChildProcess::TChildProcess(const std::vector<std::string>& command, const std::string& outputPath,
                             const std::string& errorPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Start(command, actions);
}

void TChildProcess::Start(const std::vector<std::string>& command, posix_spawn_file_actions_t& actions) {
    std::vector<char*> argv;
    for (const auto& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    // posix_spawn takes argv[0] as a path and does not search PATH.
    const int spawned = ::posix_spawn(&Pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        Reaped = true;
        throw std::runtime_error("cannot start " + command.at(0));
    }
}

TChildProcess::~TChildProcess() {
    if (!Reaped) {
        // Killed first, as Wait would otherwise last as long as the child runs.
        Kill();
        Wait();
    }
    if (Output >= 0) ::close(Output);
    if (Input >= 0) ::close(Input);
}

bool TChildProcess::ReadLine(std::string& line) {
    if (Output < 0) return false;
    for (;;) {
        const auto end = Pending.find('\n');
        if (end != std::string::npos) {
            line = Pending.substr(0, end);
            Pending.erase(0, end + 1);
            return true;
        }
        char buffer[4096];
        const ssize_t count = ::read(Output, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        // The end or a read error hands out an unfinished last line first: "a\nb" gives "a", then
        // "b", then false.
        if (count <= 0) {
            if (Pending.empty()) return false;
            line = Pending;
            Pending.clear();
            return true;
        }
        Pending.append(buffer, static_cast<std::size_t>(count));
    }
}

void TChildProcess::Send(const std::string& line) {
    // A child that has ended already must fail the test, not kill it.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string text = line + "\n";
    if (Input < 0 || ::write(Input, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("cannot write to the child");
}

void TChildProcess::Kill() {
    if (!Reaped) ::kill(Pid, SIGKILL);
}

int TChildProcess::Wait() {
    if (!Reaped) {
        // Emptied before waitpid, since a child blocked on a full pipe would never end.
        for (std::string line; ReadLine(line);) {
        }
        while (::waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
        }
        Reaped = true;
    }
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

}  // namespace ombrelux::test
