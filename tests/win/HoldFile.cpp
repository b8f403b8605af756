// Keeps a file open and shared with no one, as a program that has the file
// in use does, until its standard input ends: Windows then refuses to write,
// delete or rename that file (tests/install/WindowsPackageTest.sh). Prints
// "held" once the file is open; exit status 1 when it cannot be opened, 2
// without one file name.
//
//   ombrelux-hold-file.exe FILE

#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    const HANDLE file = CreateFileW(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    std::puts("held");
    std::fflush(stdout);
    char buffer[256];
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &read, nullptr) && read > 0) {
    }
    CloseHandle(file);
    return 0;
}
