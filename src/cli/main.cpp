#include <iostream>

#include "cli/Cli.h"
#include "cli/StandardInput.h"
#include "platform/CommandLine.h"
#include "platform/FileSystem.h"

int main(int argc, char** argv) {
    ombrelux::ReserveClosedStandardStreams();
    ombrelux::UseBinaryStandardStreams();
    ombrelux::TStandardInputBuffer input;
    std::istream in(&input);
    return ombrelux::RunCli(ombrelux::CommandLineArguments(argc, argv), in, std::cout, std::cerr);
}
