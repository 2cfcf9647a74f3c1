#include "stop_signals.hpp"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <initializer_list>
#include <pthread.h>

namespace orvane {
namespace {

// Set by the handler, read by the thread that writes checkpoints: the one
// piece of process state here, since a handler has no other way to speak.
std::atomic<int> stop_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch a lock-free atomic");

// The first stop signal is noted; a second one (say, while a checkpoint
// write hangs on a network file system) ends the process at once.
extern "C" void note(int signal) {
  int expected = 0;
  if (stop_signal.compare_exchange_strong(expected, signal)) return;
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal); // delivered, by its default action, as the handler returns
}

} // namespace

void note_stop_signals() {
  struct sigaction action {};
  action.sa_handler = note;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
  std::signal(SIGXFSZ, SIG_IGN);
}

int noted_stop_signal() { return stop_signal.load(); }

void end_by_signal(int signal) {
  std::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(signal);
  std::_Exit(128 + signal); // not reached: the default action ends the process
}

} // namespace orvane
