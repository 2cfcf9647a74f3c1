// What the census program prints for a finished census.
#pragma once

#include "compute_f.hpp"
#include "options.hpp"

#include <cstdint>
#include <string>

namespace orvane {

// The whole standard output of a run in the given form. The candidate form
// needs at least one complete length (f >= 1).
std::string format_report(OutputForm form, std::uint64_t n, Census const& census);

} // namespace orvane
