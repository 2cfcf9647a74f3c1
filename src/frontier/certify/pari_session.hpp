#pragma once

#include <cstddef>
#include <memory>

struct pari_thread;

namespace frontier {

// PARI's library, initialised once for the process (its stack: 64 MiB, able
// to grow to 2 GiB or a quarter of the address space the process may use,
// whichever is less; GMP's allocator is left to GMP).
class PariSession {
public:
  PariSession();
  ~PariSession();
  PariSession(PariSession const&) = delete;
  PariSession& operator=(PariSession const&) = delete;
};

// Stacks for worker threads that call PARI: allocated by the thread that owns
// the session (16 MiB each, able to grow to 2 GiB, or their share of a
// quarter of the address space the process may use), entered and left by
// each worker.
class PariStacks {
public:
  explicit PariStacks(unsigned count);
  ~PariStacks();
  PariStacks(PariStacks const&) = delete;
  PariStacks& operator=(PariStacks const&) = delete;
  void enter(unsigned worker);
  static void leave();

private:
  std::unique_ptr<pari_thread[]> threads_;
  unsigned count_;
};

} // namespace frontier
