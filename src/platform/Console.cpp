/*
 * Asks Windows about the program's console and its own file; the functions share no state and need
 * no order.
 */
#include "platform/Console.h"

#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/WideText.h"

namespace ombrelux {

unsigned long ConsoleProcessCount() {
    // Two slots suffice: with more processes the call stores none but still returns their full
    // number.
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2);
}

void WaitForConsoleKey() {
    const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE) return;
    INPUT_RECORD record{};
    DWORD count = 0;
    // Key releases, mouse and focus events are read and dropped; a failed read ends the wait too.
    while (ReadConsoleInputW(input, &record, 1, &count) && count == 1)
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) break;
    CloseHandle(input);
}

std::string ProgramFile() {
    // The name may be longer than MAX_PATH where long paths are allowed.
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        // A name cut short returns the whole buffer size, so 260 of 260 means another try with
        // 520.
        if (length < name.size()) return Utf8Text(std::wstring_view(name.data(), length));
        name.resize(name.size() * 2);
    }
}

}  // namespace ombrelux

#endif
