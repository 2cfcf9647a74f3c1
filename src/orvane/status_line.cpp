#include "status_line.hpp"

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <unistd.h>

namespace orvane {
namespace {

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
  if (percent == status.shown_percent) return;
  if (status.shown_percent < 0 && std::chrono::steady_clock::now() - status.start < status.delay) return;
  char text[32];
  int length = std::snprintf(text, sizeof text, "\rorvane: %d%%", percent);
  put(std::string_view(text, static_cast<std::size_t>(length)));
  status.shown_percent = percent;
}

void clear_status(StatusLine& status) {
  if (status.shown_percent < 0) return;
  put("\r\033[K");
  status.shown_percent = -1;
}

} // namespace orvane
