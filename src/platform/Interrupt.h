#pragma once

// Ctrl+C while the program writes a file, and a reader of its output that
// went away.

namespace ombrelux {

// While it lives, Ctrl+C (SIGINT; on Windows the console's Ctrl+C and
// Ctrl+Break) no longer ends the program: it is held and told by
// InterruptHeld(), so that a write stops between two records, never inside
// one. Elsewhere Ctrl+C ends the program as it always does. One at a time.
class TInterruptHold {
public:
    TInterruptHold();
    ~TInterruptHold();
    TInterruptHold(const TInterruptHold&) = delete;
    TInterruptHold& operator=(const TInterruptHold&) = delete;
};

// Whether Ctrl+C came while the current TInterruptHold lives; false with none.
bool InterruptHeld();

// From now on a write to a pipe whose reader is gone fails ("Broken pipe")
// instead of ending the program (SIGPIPE ignored), so that a write of the
// vehicle file is never cut short by its report. Nothing on Windows, where a
// broken pipe ends no program.
void SurviveBrokenPipes();

}  // namespace ombrelux
