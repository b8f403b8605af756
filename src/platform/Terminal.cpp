/*
 * Opens the terminal by its device name on each call, writes the bytes through the system's own
 * calls with no buffer between, and closes it again.
 */
#include "platform/Terminal.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace ombrelux {

#ifdef _WIN32

bool WriteToTerminal(std::string_view text) {
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool all = WriteFile(console, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                     written == text.size();
    CloseHandle(console);
    return all;
}

#else

bool WriteToTerminal(std::string_view text) {
    // O_NOCTTY: a process without a terminal must not take one by this open.
    const int terminal = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) return false;
    while (!text.empty()) {
        const ssize_t count = ::write(terminal, text.data(), text.size());
        // A signal that came before a byte went out only interrupts the call, so the same rest is
        // tried again.
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        // One write may take fewer bytes than asked. What is left in `text` is the rest to send
        // and, after the loop, the result.
        text.remove_prefix(static_cast<std::size_t>(count));
    }
    ::close(terminal);
    return text.empty();
}

#endif

}  // namespace ombrelux
