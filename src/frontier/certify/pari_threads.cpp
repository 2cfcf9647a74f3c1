// Indices handed out under a lock to workers that each enter a PARI stack of
// their own (16 MiB reserved each, touched as used: pari_session.cpp). Cost:
// a lock an index and the threads' start.
#include "pari_threads.hpp"

#include "pari_session.hpp"

#include <algorithm>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace frontier {

void on_pari_threads(std::size_t count, unsigned threads, std::function<bool(std::size_t)> const& each) {
  PariSession const session;
  threads = static_cast<unsigned>(std::clamp<std::size_t>(count, 1, std::max(threads, 1u)));
  if (threads == 1) {
    for (std::size_t i = 0; i < count && each(i); ++i) {
    }
    return;
  }
  PariStacks stacks(threads);
  std::mutex mutex;
  std::size_t next = 0;
  bool more = true;
  std::exception_ptr failure;
  auto take = [&]() -> std::optional<std::size_t> {
    std::lock_guard const lock(mutex);
    if (!more || next == count) return std::nullopt;
    return next++;
  };
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < threads; ++w)
    workers.emplace_back([&, w] {
      stacks.enter(w);
      while (std::optional<std::size_t> const i = take()) {
        bool go_on = false;
        try {
          go_on = each(*i);
        } catch (...) {
          std::lock_guard const lock(mutex);
          if (!failure) failure = std::current_exception();
        }
        if (!go_on) {
          std::lock_guard const lock(mutex);
          more = false;
        }
      }
      PariStacks::leave();
    });
  for (std::thread& worker : workers) worker.join();
  if (failure) std::rethrow_exception(failure);
}

} // namespace frontier
