/*
 * Reserves closed standard streams before the editor starts, then runs it.
 */
#include "platform/FileSystem.h"
#include "ui/Startup.h"

int main(int argc, char* argv[]) {
    ombrelux::ReserveClosedStandardStreams();
    return ombrelux::RunOmbrelux(argc, argv);
}
