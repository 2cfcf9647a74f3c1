#pragma once

#include <orvane/frontier.hpp>

#include <atomic>
#include <cstdint>
#include <functional>

namespace frontier {

// What a call running on the frontier's thread shares with its caller: the
// stop its caller may ask for, and how far it is.
struct Job {
  unsigned threads = 1;
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> done{0};
  std::atomic<std::uint64_t> total{0};
};

// Runs work on the frontier's thread (started once, holding PARI's library;
// calls take turns) while the calling thread waits, calling control.poll
// about ten times a second. When the poll throws, the job is asked to stop,
// waited for, and the poll's exception passes on; an exception of the work
// passes on too.
void run_on_frontier_thread(orvane::frontier::Control const& control, std::function<void(Job&)> const& work);

} // namespace frontier
