// The progress line on standard error while a long run works: the share
// done, the rate, the time left and the frontier, redrawn in place on a
// terminal a few times a second, written as plain lines every few seconds
// anywhere else.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace orvane {

// How far a run got.
struct Progress {
  std::uint64_t done = 0;  // block ends swept
  std::uint64_t total = 1; // of these
  double rate = 0;         // values a second; 0: not known yet
  // The shortest length not complete so far, how many of its patterns
  // occurred, and of how many; length 0: none.
  std::uint64_t length = 0, seen = 0, patterns = 0;
};

// "37.2% · 3.72e11 of 1e12 · 412 M values/s · 25 min left · length 5: 74 of
// 120", after "orvane: ", cut at a " · " to fit width columns.
std::string progress_text(Progress const& progress, std::size_t width);

// A number for people: digits below 10^6, else three digits and a power of
// ten (3.72e11, 1e12).
std::string short_number(std::uint64_t value);

struct StatusLine {
  bool enabled = false;
  // Shown only once the run has taken this long; zero shows it at once.
  std::chrono::steady_clock::duration delay{};
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  bool shown = false; // something on the screen to erase
  // Not a terminal: one line with a newline each interval, nothing to erase.
  bool terminal = true;
  std::chrono::steady_clock::duration line_interval = std::chrono::seconds(2);
  std::chrono::steady_clock::duration redraw_interval = std::chrono::milliseconds(200);
  std::chrono::steady_clock::time_point last_line = start;
  std::string shown_text;
  // The first progress seen, from which the rate is measured: a resumed run
  // starts past 0.
  bool started = false;
  std::uint64_t first_done = 0;
  std::chrono::steady_clock::time_point first_time = start;
};

// Shows the progress, when it changed and the interval has passed; the rate
// is filled in from the values done since the first call.
void show_status(StatusLine& status, Progress progress);

// The values a thread sweeps a second on the machines measured in
// docs/performance.md (2·10^9 in 8.7 s on one thread), to say up front
// roughly how long a run will take.
inline constexpr double nominal_values_per_second = 2.3e8;

// For a run over `width` block ends on `threads` threads that would take
// more than an hour at the nominal rate: "orvane: note: a census of 1e19
// values takes roughly 689 years on 2 threads (...); ...", said before it
// starts; nothing ("") for a shorter one.
std::string long_run_note(std::uint64_t width, unsigned threads);

// Erases the line, if one is shown.
void clear_status(StatusLine& status);

// Makes SIGINT, SIGTERM and SIGHUP erase a line on the screen before they
// end the process as they would have.
void erase_status_on_interrupt();

} // namespace orvane
