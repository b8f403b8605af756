/*
 * Gives the program its arguments, on Windows as UTF-8 from the wide command line, and makes the
 * standard streams pass bytes unchanged.
 */
#include "platform/CommandLine.h"

#ifdef _WIN32
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <io.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

#include "platform/WideText.h"
#endif

namespace ombrelux {

namespace {

std::vector<std::string> NarrowArguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    // Starts at 1 to leave out the program's own name.
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
}

#ifdef _WIN32
// The console's own code page, given back when the program ends: the
// console outlives it.
UINT ConsoleCodePage = 0;
#endif

}  // namespace

#ifdef _WIN32

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return NarrowArguments(argc, argv);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(Utf8Text(wide[i]));
    // The pointers and their strings are one block, freed by this single call once the loop has
    // copied the texts.
    LocalFree(wide);
    return arguments;
}

void UseBinaryStandardStreams() {
    // In text mode, Windows would write "\n" as "\r\n" and drop the "\r" again on reading.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    ConsoleCodePage = GetConsoleOutputCP();
    // The code page is given back only if it was really changed; it is 0 when there is no console
    // to ask. The handler captures nothing, as atexit takes a plain function pointer, hence the
    // global.
    if (ConsoleCodePage != 0 && ConsoleCodePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
        std::atexit([] { SetConsoleOutputCP(ConsoleCodePage); });
}

#else

std::vector<std::string> CommandLineArguments(int argc, char** argv) { return NarrowArguments(argc, argv); }

void UseBinaryStandardStreams() {}

#endif

}  // namespace ombrelux
