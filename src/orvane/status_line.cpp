#include "status_line.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string_view>
#include <unistd.h>

namespace orvane {
namespace {

// Whether a status line is on the screen, for the signal handler: the one
// piece of state that lives outside a call, since a handler has no other.
volatile std::sig_atomic_t status_on_screen = 0;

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

} // namespace

void show_status(StatusLine& status, double fraction) {
  if (!status.enabled) return;
  int percent = static_cast<int>(fraction * 100);
  percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  if (!status.terminal) {
    auto const now = std::chrono::steady_clock::now();
    if (now - status.last_line < status.line_interval) return;
    status.last_line = now;
    char text[32];
    int length = std::snprintf(text, sizeof text, "orvane: %d%%\n", percent);
    put(std::string_view(text, static_cast<std::size_t>(length)));
    return;
  }
  if (percent == status.shown_percent) return;
  if (status.shown_percent < 0 && std::chrono::steady_clock::now() - status.start < status.delay) return;
  char text[32];
  int length = std::snprintf(text, sizeof text, "\rorvane: %d%%", percent);
  put(std::string_view(text, static_cast<std::size_t>(length)));
  status.shown_percent = percent;
  status_on_screen = 1;
}

void erase_status_on_interrupt() {
  std::signal(SIGINT, erase_status_and_stop);
  std::signal(SIGTERM, erase_status_and_stop);
}

void clear_status(StatusLine& status) {
  if (!status.terminal || status.shown_percent < 0) return;
  status_on_screen = 0;
  put("\r\033[K");
  status.shown_percent = -1;
}

} // namespace orvane
