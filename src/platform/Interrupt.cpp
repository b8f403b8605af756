#include "platform/Interrupt.h"

#include <csignal>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <signal.h>
#endif

namespace ombrelux {

namespace {

// Set by the handler, which may run on any thread (Windows) or between any
// two instructions (POSIX): only a lock-free flag may be touched there.
volatile std::sig_atomic_t Held = 0;

#ifdef _WIN32

BOOL WINAPI HoldInterrupt(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    Held = 1;
    return TRUE;
}

#else

struct sigaction Earlier {};

void HoldInterrupt(int) { Held = 1; }

#endif

}  // namespace

#ifdef _WIN32

TInterruptHold::TInterruptHold() {
    Held = 0;
    SetConsoleCtrlHandler(HoldInterrupt, TRUE);
}

TInterruptHold::~TInterruptHold() {
    SetConsoleCtrlHandler(HoldInterrupt, FALSE);
    Held = 0;
}

void SurviveBrokenPipes() {}

#else

TInterruptHold::TInterruptHold() {
    Held = 0;
    struct sigaction hold {};
    hold.sa_handler = HoldInterrupt;
    sigemptyset(&hold.sa_mask);
    // A read or write under way goes on after the handler.
    hold.sa_flags = SA_RESTART;
    sigaction(SIGINT, &hold, &Earlier);
    // A program started to ignore Ctrl+C (a shell's background job) goes on
    // ignoring it.
    if (Earlier.sa_handler == SIG_IGN) sigaction(SIGINT, &Earlier, nullptr);
}

TInterruptHold::~TInterruptHold() {
    sigaction(SIGINT, &Earlier, nullptr);
    Held = 0;
}

void SurviveBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

#endif

bool InterruptHeld() { return Held != 0; }

}  // namespace ombrelux
