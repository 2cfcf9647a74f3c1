// A percentage on standard error while a long run works: redrawn in place
// on a terminal, written as plain lines every few seconds anywhere else.
#pragma once

#include <chrono>
#include <cstdint>

namespace orvane {

struct StatusLine {
  bool enabled = false;
  // Shown only once the run has taken this long; zero shows it at once.
  std::chrono::steady_clock::duration delay{};
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  int shown_percent = -1; // -1: nothing on the screen
  // Not a terminal: one line with a newline each interval, nothing to erase.
  bool terminal = true;
  std::chrono::steady_clock::duration line_interval = std::chrono::seconds(2);
  std::chrono::steady_clock::time_point last_line = start;
};

// Shows fraction (0..1) of the work as a whole percent, when it changed.
void show_status(StatusLine& status, double fraction);

// Erases the line, if one is shown.
void clear_status(StatusLine& status);

// Makes SIGINT and SIGTERM erase a line on the screen before they end the
// process as they would have.
void erase_status_on_interrupt();

} // namespace orvane
