#include "memory.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <pthread.h>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace orvane {
namespace {

// MemAvailable from /proc/meminfo, or the physical memory when it is missing.
std::uint64_t system_available() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0;
  std::string unit;
  while (meminfo >> key >> kib) {
    std::getline(meminfo, unit);
    if (key == "MemAvailable:") return kib * 1024;
  }
  long pages = ::sysconf(_SC_PHYS_PAGES);
  long page_size = ::sysconf(_SC_PAGESIZE);
  if (pages > 0 && page_size > 0) return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
  return UINT64_MAX;
}

std::uint64_t limit_of(int resource) {
  rlimit limit{};
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  return limit.rlim_cur;
}

// A field of /proc/self/status in bytes ("VmSize:   1234 kB"), or 0.
std::uint64_t status_bytes(std::string const& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with(field + ":")) return std::strtoull(line.c_str() + field.size() + 1, nullptr, 10) * 1024;
  return 0;
}

// The stack a new thread maps: the default size of this process's threads.
std::uint64_t thread_stack_bytes() {
  pthread_attr_t attributes;
  std::size_t size = 8u << 20;
  if (::pthread_getattr_default_np(&attributes) == 0) {
    ::pthread_attr_getstacksize(&attributes, &size);
    ::pthread_attr_destroy(&attributes);
  }
  return size + 4096; // and its guard page
}

// The address space a thread's allocator arena reserves (glibc: 64 MiB on
// 64-bit systems, of which only what is used is committed).
constexpr std::uint64_t arena_bytes = std::uint64_t{64} << 20;

// a + b, or the largest value when that overflows.
std::uint64_t add(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

} // namespace

std::optional<MemoryShortfall> memory_shortfall(std::uint64_t bytes, std::uint64_t threads) {
  threads = std::min<std::uint64_t>(threads, 1u << 20);
  std::uint64_t const stacks = threads * thread_stack_bytes();
  struct Measure {
    std::uint64_t needed, available;
  } const measures[] = {
      {add(resident_memory(), bytes), system_available()},
      {add(add(status_bytes("VmSize"), bytes), stacks + threads * arena_bytes), limit_of(RLIMIT_AS)},
      {add(add(status_bytes("VmData"), bytes), stacks), limit_of(RLIMIT_DATA)},
  };
  for (Measure const m : measures)
    if (m.needed >= m.available) return MemoryShortfall{m.needed, m.available};
  return std::nullopt;
}

std::uint64_t resident_memory() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0, resident = 0;
  long const page_size = ::sysconf(_SC_PAGESIZE);
  if (!(statm >> size >> resident) || page_size <= 0) return 0;
  return resident * static_cast<std::uint64_t>(page_size);
}

std::string format_bytes(long double bytes) {
  static char const* const units[] = {"bytes", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB", "ZiB", "YiB"};
  std::size_t unit = 0;
  while (bytes >= 1024 && unit + 1 < std::size(units)) {
    bytes /= 1024;
    ++unit;
  }
  char text[64];
  if (unit == 0)
    std::snprintf(text, sizeof text, "%.0Lf bytes", bytes);
  else
    std::snprintf(text, sizeof text, "%.1Lf %s", bytes, units[unit]);
  return text;
}

} // namespace orvane
