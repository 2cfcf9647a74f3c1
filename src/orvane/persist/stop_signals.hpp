// The signals that stop a run which keeps checkpoints. SIGINT, SIGTERM and
// SIGHUP (a batch scheduler's notice, a closed terminal) are noted, not
// acted on, until the run has written its checkpoint; then it ends by the
// same signal. A second stop signal ends the process at once. SIGXFSZ is ignored, so that a write past the file size
// limit fails with EFBIG like any other.
#pragma once

namespace orvane {

void note_stop_signals();

// The stop signal that arrived, or 0.
int noted_stop_signal();

// Ends the process by that signal, as it would have ended without a handler.
[[noreturn]] void end_by_signal(int signal);

} // namespace orvane
