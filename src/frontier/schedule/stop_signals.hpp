#pragma once

#include <atomic>

namespace frontier {

// SIGINT and SIGTERM, from here on, end the search under way instead of the
// process, so that what it found is printed; a second one ends the process
// at once, by its default action.
void catch_stop_signals();

// Set once a stop signal has arrived (the searches read it).
std::atomic<bool> const& stop_requested();

// The signal that arrived, or 0.
int stop_signal();

} // namespace frontier
