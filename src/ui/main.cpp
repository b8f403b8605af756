#include "ui/Startup.h"

int main(int argc, char* argv[]) { return ombrelux::RunOmbrelux(argc, argv); }
