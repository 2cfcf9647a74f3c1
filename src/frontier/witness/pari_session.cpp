// Start and stop PARI's library: one stack for the main thread, one for
// each worker (PARI built with thread-local state), and GMP's allocator left
// alone so that GMP's own integers elsewhere in the program are unaffected.
#include "pari_session.hpp"

#include <pari/pari.h>

#include <mutex>

namespace frontier {

namespace {

constexpr std::size_t stack_bytes = std::size_t{64} << 20; // reserved at start, touched as used
constexpr std::size_t stack_limit = std::size_t{2} << 30;  // the most a stack may grow to
constexpr std::size_t thread_stack_bytes = std::size_t{16} << 20;
constexpr unsigned long options = INIT_DFTm | INIT_noINTGMPm;

std::mutex session_mutex;
int sessions = 0;

} // namespace

PariSession::PariSession() {
  std::lock_guard lock(session_mutex);
  if (sessions++ == 0) {
    pari_init_opts(stack_bytes, 0, options);
    paristack_setsize(stack_bytes, stack_limit);
    DEBUGMEM = 0; // no warnings on standard error as a stack grows
  }
}

PariSession::~PariSession() {
  std::lock_guard lock(session_mutex);
  if (--sessions == 0) pari_close_opts(options);
}

PariStacks::PariStacks(unsigned count) : threads_(new pari_thread[count]), count_(count) {
  for (unsigned i = 0; i < count_; ++i) pari_thread_valloc(&threads_[i], thread_stack_bytes, stack_limit, nullptr);
}

PariStacks::~PariStacks() {
  for (unsigned i = 0; i < count_; ++i) pari_thread_free(&threads_[i]);
}

void PariStacks::enter(unsigned worker) { pari_thread_start(&threads_[worker]); }

void PariStacks::leave() { pari_thread_close(); }

} // namespace frontier
