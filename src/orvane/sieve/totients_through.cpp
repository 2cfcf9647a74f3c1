// phi(0..n) as one table: the sweep of the segmented sieve from 0 to n
// (segments.cpp). Memory: the table, 8 (n + 1) bytes, and one sweep's.
#include "totients_through.hpp"

#include <stdexcept>

namespace orvane {

std::vector<std::uint64_t> totients_through(std::uint64_t n) {
  if (n == UINT64_MAX) throw std::length_error("a totient table through 2^64 - 1 has 2^64 entries");
  std::vector<std::uint64_t> phi(n + 1);
  std::size_t const segment_size = 1u << 15;
  TotientSegments segments = start_totient_segments(n, segment_size);
  for (std::uint64_t low = 0; low <= n; low += segment_size) {
    auto const length = static_cast<std::size_t>(std::min<std::uint64_t>(segment_size, n - low + 1));
    sieve_next_segment(segments, std::span(phi).subspan(static_cast<std::size_t>(low), length));
  }
  return phi;
}

} // namespace orvane
