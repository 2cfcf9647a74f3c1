// How the census core reports how far it got: done out of total units of the
// current stage. An empty function reports nothing.
#pragma once

#include <orvane/census.hpp>

#include <cstdint>

namespace orvane {

// How many steps of a loop run between two reports.
inline constexpr std::uint64_t progress_interval = 1u << 16;

} // namespace orvane
