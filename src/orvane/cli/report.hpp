// What the census program prints for a finished census.
#pragma once

#include "census_task.hpp"
#include "options.hpp"

#include <cstdint>
#include <string>

namespace orvane {

// The whole standard output of a run in the options' form, over the
// window options.from..options.n, with the atlas when asked. The candidate
// form needs at least one complete length (f >= 1).
std::string format_report(Options const& options, Census const& census);

// Bytes format_report allocates at most for a census of the options: the
// atlas's text is reserved whole, about 111 bytes a pattern.
std::uint64_t report_memory(Options const& options);

} // namespace orvane
