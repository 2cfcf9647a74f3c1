/*
 * Turns progress counts into one line of text and keeps it drawn on standard error. show_status
 * measures the rate since its first call, has progress_text build the line, and redraws it in
 * place on a terminal or appends plain lines elsewhere. Timing and the last text live in the
 * caller's StatusLine between calls; status_on_screen repeats its shown flag for the signal
 * handler. Call clear_status before writing anything else to the terminal, or the new text lands
 * behind the line. The note on long runs uses a fixed nominal rate instead.
 */
#include "status_line.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <initializer_list>
#include <string_view>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace orvane {
namespace {

// Whether a status line is on the screen, for the signal handler: the one
// piece of state that lives outside a call, since a handler has no other.
volatile std::sig_atomic_t status_on_screen = 0;

// Uses write, which a signal handler may call, unlike stdio. Restoring the default action and
// raising again lets the parent see a death by signal, not an ordinary exit.
extern "C" void erase_status_and_stop(int signal) {
  if (status_on_screen) {
    ssize_t const ignored = ::write(STDERR_FILENO, "\r\033[K", 4);
    (void)ignored;
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// Progress is a courtesy: a failed write is not retried and not reported.
void put(std::string_view text) {
  while (!text.empty()) {
    ssize_t wrote = ::write(STDERR_FILENO, text.data(), text.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(wrote));
  }
}

// The format must take exactly one double and its result must fit 63 characters, because snprintf
// returns the length the whole text would have had.
std::string printed(char const* format, double value) {
  char text[64];
  int const length = std::snprintf(text, sizeof text, format, value);
  return std::string(text, static_cast<std::size_t>(length));
}

std::string rate_text(double rate) {
  if (rate >= 1e9) return printed("%.1f G values/s", rate / 1e9);
  if (rate >= 1e6) return printed("%.0f M values/s", rate / 1e6);
  if (rate >= 1e3) return printed("%.0f k values/s", rate / 1e3);
  return printed("%.0f values/s", rate);
}

std::string time_left_text(double seconds) {
  if (seconds < 60) return printed("%.0f s left", seconds);
  if (seconds < 3600) return printed("%.0f min left", seconds / 60);
  // Minutes are cut, not rounded: 5430 s gives "1 h 30 min left". From 172800 s on it reads "2
  // days left".
  if (seconds < 48 * 3600) {
    auto const minutes = static_cast<unsigned long>(seconds / 60);
    return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min left";
  }
  return printed("%.0f days left", seconds / 86400);
}

// Columns on the screen: UTF-8 code points, each one column here.
std::size_t columns(std::string_view text) {
  std::size_t count = 0;
  // Bytes of the form 10xxxxxx continue a code point and are not counted, so " · " is 4 bytes but
  // 3 columns.
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  return count;
}

std::size_t terminal_width() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

} // namespace

std::string short_number(std::uint64_t value) {
  if (value < 1000000) return std::to_string(value);
  // Three significant digits without trailing zeros: 3.72e11, 1.5e9, 1e12.
  std::string const text = printed("%.2e", static_cast<double>(value));
  std::size_t const e = text.find('e');
  // 1e12 prints as "1.00e+12": the zeros go up to the point, then the point, and stoi reads "+12"
  // as 12, giving "1e12".
  std::string mantissa = text.substr(0, e);
  while (mantissa.back() == '0') mantissa.pop_back();
  if (mantissa.back() == '.') mantissa.pop_back();
  return mantissa + "e" + std::to_string(std::stoi(text.substr(e + 1)));
}

std::string progress_text(Progress const& p, std::size_t width) {
  std::vector<std::string> parts;
  double const total = static_cast<double>(p.total ? p.total : 1);
  parts.push_back(printed("%.1f%%", 100 * static_cast<double>(p.done) / total));
  parts.push_back(short_number(p.done) + " of " + short_number(p.total));
  if (p.rate > 0) {
    parts.push_back(rate_text(p.rate));
    // The min keeps the unsigned difference from wrapping if done exceeds total.
    parts.push_back(time_left_text(static_cast<double>(p.total - std::min(p.done, p.total)) / p.rate));
  }
  if (p.length)
    parts.push_back("length " + std::to_string(p.length) + ": " + std::to_string(p.seen) + " of " +
                    std::to_string(p.patterns));
  std::string text = "orvane: " + parts[0];
  for (std::size_t i = 1; i < parts.size(); ++i) {
    std::string const longer = text + " \u00b7 " + parts[i];
    // Stops one column short of the width, since a full row can wrap and "\r" would then return to
    // the wrong row. The first part that does not fit also drops those after it.
    if (columns(longer) >= width) break;
    text = longer;
  }
  while (columns(text) >= width && !text.empty()) text.pop_back();
  return text;
}

void show_status(StatusLine& status, Progress progress) {
  if (!status.enabled) return;
  auto const now = std::chrono::steady_clock::now();
  if (!status.started) {
    status.started = true;
    status.first_done = progress.done;
    status.first_time = now;
  }
  double const seconds = std::chrono::duration<double>(now - status.first_time).count();
  // Waits half a second, since a rate over a tiny span would swing wildly; until then rate and
  // time left are omitted.
  if (seconds > 0.5 && progress.done > status.first_done)
    progress.rate = static_cast<double>(progress.done - status.first_done) / seconds;
  if (!status.terminal) {
    if (now - status.last_line < status.line_interval) return;
    status.last_line = now;
    put(progress_text(progress, 200) + "\n");
    return;
  }
  if (!status.shown && now - status.start < status.delay) return;
  if (status.shown && now - status.last_line < status.redraw_interval) return;
  std::string const text = progress_text(progress, terminal_width());
  // Leaves last_line alone, so the next change is drawn without a further wait.
  if (status.shown && text == status.shown_text) return;
  status.last_line = now;
  // "\033[K" wipes the tail of a longer previous line.
  put("\r" + text + "\033[K");
  status.shown_text = text;
  status.shown = true;
  status_on_screen = 1;
}

std::string long_run_note(std::uint64_t width, unsigned threads) {
  // One thread at least, so 0 does not divide by zero. 1e12 values on one thread take about 4348
  // s, said as "72 minutes".
  double const seconds = static_cast<double>(width) / (nominal_values_per_second * std::max(threads, 1u));
  if (seconds < 3600) return "";
  std::string const span = seconds < 2 * 3600      ? printed("%.0f minutes", seconds / 60)
                           : seconds < 48 * 3600   ? printed("%.0f hours", seconds / 3600)
                           : seconds < 730 * 86400 ? printed("%.0f days", seconds / 86400)
                                                   : printed("%.0f years", seconds / (365.25 * 86400));
  return "orvane: note: a census of " + short_number(width) + " values takes roughly " + span + " on " +
         std::to_string(threads) + (threads == 1 ? " thread" : " threads") +
         " (at about 2.3e8 values a second a thread); --status shows its progress, --checkpoint FILE lets it stop "
         "and resume\n";
}

void erase_status_on_interrupt() {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, erase_status_and_stop);
}

void clear_status(StatusLine& status) {
  if (!status.terminal || !status.shown) return;
  status_on_screen = 0;
  put("\r\033[K");
  // The next show_status then redraws at once, even the same text.
  status.shown = false;
}

} // namespace orvane
