#pragma once

#include <string>
#include <vector>

#include <spawn.h>
#include <sys/types.h>

namespace ombrelux::test {

// A program the tests start as a process of its own; killed and reaped when
// this object goes, if it is still running.
class TChildProcess {
public:
    // Starts command[0] with `command` as its arguments. Its standard input
    // and output are pipes to this object; its errors are the test's own.
    explicit TChildProcess(const std::vector<std::string>& command);
    // Starts it with its standard output and errors written into the files
    // `outputPath` and `errorPath`; its input is the test's own.
    TChildProcess(const std::vector<std::string>& command, const std::string& outputPath,
                  const std::string& errorPath);
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    // The next line of the output, its newline removed; the last one may have
    // none. False at the end of the output.
    bool ReadLine(std::string& line);
    // Sends one line to the child's input.
    void Send(const std::string& line);
    void Kill();
    // Waits for the end, reading and dropping what is left of the output; the
    // exit code, or -1 when a signal ended it.
    int Wait();

private:
    // Spawns the command with `actions` and destroys them.
    void Start(const std::vector<std::string>& command, posix_spawn_file_actions_t& actions);

    pid_t Pid = -1;
    int Output = -1;
    int Input = -1;
    std::string Pending;
    bool Reaped = false;
    int Status = 0;
};

}  // namespace ombrelux::test
