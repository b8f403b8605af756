#include <iostream>

#include "cli/Cli.h"
#include "platform/CommandLine.h"

int main(int argc, char** argv) {
    ombrelux::UseBinaryStandardStreams();
    return ombrelux::RunCli(ombrelux::CommandLineArguments(argc, argv), std::cin, std::cout, std::cerr);
}
