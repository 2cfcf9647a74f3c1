// How much memory a run may take, and how that is said to a person.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

// Bytes this process holds in memory now: its resident set.
std::uint64_t resident_memory();

// Whether a run that allocates `bytes` more and starts `threads` more
// threads fits, each limit against what it counts: the system's available
// memory against the resident set; the address-space limit against the
// address space, which holds each thread's stack and allocator arena; the
// data limit against the private writable memory, stacks included. When one
// does not: what it needs, and what the limit allows.
struct MemoryShortfall {
  std::uint64_t needed = 0;
  std::uint64_t available = 0;
};
std::optional<MemoryShortfall> memory_shortfall(std::uint64_t bytes, std::uint64_t threads);

// Bytes as "1.5 GiB", "640 KiB", "12 bytes".
std::string format_bytes(long double bytes);

} // namespace orvane
