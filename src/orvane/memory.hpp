// How much memory a run may take, and how that is said to a person.
#pragma once

#include <cstdint>
#include <string>

namespace orvane {

// Bytes this process can still obtain: the system's available memory, capped
// by the address-space and data limits set on the process.
std::uint64_t available_memory();

// Bytes this process holds in memory now: its resident set.
std::uint64_t resident_memory();

// Bytes as "1.5 GiB", "640 KiB", "12 bytes".
std::string format_bytes(long double bytes);

} // namespace orvane
