#include "stop_signals.hpp"

#include <csignal>
#include <cstdlib>
#include <initializer_list>
#include <pthread.h>

namespace orvane {
namespace {

// Set by the handler, read by the thread that writes checkpoints: the one
// piece of process state here, since a handler has no other way to speak.
volatile std::sig_atomic_t stop_signal = 0;

extern "C" void note(int signal) {
  if (stop_signal == 0) stop_signal = signal;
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

int noted_stop_signal() { return stop_signal; }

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
