// Threads as a scheduler of a census's chunks.
#pragma once

#include "chunk_plan.hpp"

#include <cstdint>
#include <stdexcept>
#include <system_error>

namespace orvane {

// The chunks on this many worker threads, while the calling thread merges
// and shows progress. A worker takes a chunk at most chunks_ahead(threads)
// past the first one not merged yet: that many records at most are in
// flight or waiting.
std::uint64_t chunks_ahead(unsigned threads);
ChunkScheduler thread_scheduler(unsigned threads);

// The workers that start for a plan of that many chunks: no more than there
// are chunks. And the records the threads hold at once, each of
// record_memory bytes: those in flight or waiting, and the two the merging
// thread holds.
std::uint64_t workers_started(unsigned threads, std::uint64_t chunks);
std::uint64_t records_held(unsigned threads, std::uint64_t chunks);

// A worker thread that could not start (the system's limit on threads or
// on memory): the run ends with those started joined.
struct ThreadStartFailure : std::runtime_error {
  explicit ThreadStartFailure(std::error_code code);
};

// The threads this process may run on: its CPU affinity, as a batch
// scheduler sets it.
unsigned available_threads();

} // namespace orvane
