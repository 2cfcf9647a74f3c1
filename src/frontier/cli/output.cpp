// What the commands write: whole texts to standard output (a failed write is
// an error), errors and interruptions to standard error, and the status each
// ends with.
#include "output.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace frontier {

int write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t const wrote = ::write(fd, text.data(), text.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return 0;
}

int print(std::string const& text) {
  if (int const error = write_all(STDOUT_FILENO, text)) {
    write_all(STDERR_FILENO,
              std::string("orvane-frontier: error: cannot write output: ") + std::strerror(error) + "\n");
    return 1;
  }
  return 0;
}

int fail(std::string const& why) {
  write_all(STDERR_FILENO, "orvane-frontier: error: " + why + "\n");
  return 1;
}

// After a stop signal: says so on standard error, and the status to end with.
int interrupted(std::string const& what, int signal) {
  write_all(STDERR_FILENO, std::string("orvane-frontier: interrupted by ") +
                               (signal == SIGTERM ? "SIGTERM" : "SIGINT") + ": " + what + "\n");
  return 128 + signal;
}

} // namespace frontier
