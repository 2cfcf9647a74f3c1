// Start and stop PARI's library: one stack for the main thread, one for
// each worker (PARI built with thread-local state), and GMP's allocator left
// alone so that GMP's own integers elsewhere in the program are unaffected.
#include "pari_session.hpp"

#include <pari/pari.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace frontier {

namespace {

constexpr std::size_t stack_bytes = std::size_t{64} << 20; // reserved at start, touched as used
constexpr std::size_t most_stack = std::size_t{2} << 30;   // the most a stack may grow to
constexpr std::size_t least_stack = std::size_t{16} << 20; // and the least
constexpr std::size_t thread_stack_bytes = std::size_t{16} << 20;

std::uint64_t limit_of(int resource) {
  rlimit limit{};
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  return limit.rlim_cur;
}

// The most each of `stacks` PARI stacks may grow to: 2 GiB, or a quarter of
// the address space the process may use shared among them, so that PARI
// never asks for more than the limits allow (it reserves the whole of it).
std::size_t stack_limit(unsigned stacks) {
  std::uint64_t const budget = std::min(limit_of(RLIMIT_AS), limit_of(RLIMIT_DATA));
  if (budget == UINT64_MAX) return most_stack;
  std::uint64_t const share = budget / 4 / std::max(stacks, 1u);
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(share, least_stack, most_stack));
}
constexpr unsigned long options = INIT_DFTm | INIT_noINTGMPm;

std::mutex session_mutex;
int sessions = 0;

} // namespace

PariSession::PariSession() {
  std::lock_guard lock(session_mutex);
  if (sessions++ == 0) {
    std::size_t const limit = stack_limit(1);
    pari_init_opts(std::min(stack_bytes, limit), 0, options);
    paristack_setsize(std::min(stack_bytes, limit), limit);
    DEBUGMEM = 0; // no warnings on standard error as a stack grows
  }
}

PariSession::~PariSession() {
  std::lock_guard lock(session_mutex);
  if (--sessions == 0) pari_close_opts(options);
}

PariStacks::PariStacks(unsigned count) : threads_(new pari_thread[count]), count_(count) {
  std::size_t const limit = stack_limit(count_ + 1); // the main thread's stack beside them
  for (unsigned i = 0; i < count_; ++i)
    pari_thread_valloc(&threads_[i], std::min(thread_stack_bytes, limit), limit, nullptr);
}

PariStacks::~PariStacks() {
  for (unsigned i = 0; i < count_; ++i) pari_thread_free(&threads_[i]);
}

void PariStacks::enter(unsigned worker) { pari_thread_start(&threads_[worker]); }

void PariStacks::leave() { pari_thread_close(); }

} // namespace frontier
