// The stop signals of the long searches: the handler touches only lock-free
// atomics, the search polls them, and the command prints what was found and
// ends with status 128 + the signal's number.
#include "stop_signals.hpp"

#include <csignal>

namespace frontier {

namespace {

std::atomic<bool> stop{false};
std::atomic<int> arrived{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

extern "C" void note(int signal) {
  int expected = 0;
  if (arrived.compare_exchange_strong(expected, signal)) {
    stop.store(true);
    return;
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal); // a second signal: its default action, as the handler returns
}

} // namespace

void catch_stop_signals() {
  struct sigaction action {};
  action.sa_handler = note;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM}) ::sigaction(signal, &action, nullptr);
}

std::atomic<bool> const& stop_requested() { return stop; }

int stop_signal() { return arrived.load(); }

} // namespace frontier
