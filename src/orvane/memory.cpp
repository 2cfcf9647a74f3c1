/*
 * Asks the system how much memory this process can take and how much it holds, and words byte
 * counts for people. The available figure is the smallest of the system's memory and two process
 * limits. A source that sets no bound or gives no answer yields UINT64_MAX, which drops out of
 * that minimum.
 */
#include "memory.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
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
    // Skips the unit and the newline, so that the next read starts at a key.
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

} // namespace

std::uint64_t available_memory() { return std::min({system_available(), limit_of(RLIMIT_AS), limit_of(RLIMIT_DATA)}); }

std::uint64_t resident_memory() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0, resident = 0;
  long const page_size = ::sysconf(_SC_PAGESIZE);
  // statm counts in pages; a failed read gives 0.
  if (!(statm >> size >> resident) || page_size <= 0) return 0;
  return resident * static_cast<std::uint64_t>(page_size);
}

std::string format_bytes(long double bytes) {
  static char const* const units[] = {"bytes", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB", "ZiB", "YiB"};
  std::size_t unit = 0;
  // 1536 divides once and prints as 1.5 KiB; past YiB the number just grows.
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
