/*
 * Readies the standard streams, then hands the arguments and streams to RunCli, whose result
 * becomes the exit status; on Windows a start note may take the place of that run.
 */
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/Cli.h"
#include "cli/StandardInput.h"
#include "cli/StartNote.h"
#include "platform/CommandLine.h"
#include "platform/Console.h"
#include "platform/FileSystem.h"

int main(int argc, char** argv) {
    using namespace ombrelux;
    ReserveClosedStandardStreams();
    UseBinaryStandardStreams();
    std::vector<std::string> arguments = CommandLineArguments(argc, argv);
#ifdef _WIN32
    if (ShowsStartNote(arguments.size(), ConsoleProcessCount())) {
        std::cout << StartNote(EditorBeside(ProgramFile(), SystemFileSystem())) << std::flush;
        WaitForConsoleKey();
        return CliUsageError;
    }
#endif
    // Declared before the stream, which keeps a pointer to it and must not outlive it.
    TStandardInputBuffer input;
    std::istream in(&input);
    return RunCli(std::move(arguments), in, std::cout, std::cerr);
}
