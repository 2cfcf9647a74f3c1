// Where a census reads its totients: the segmented sieve, shared by the
// sweeps of one census, or a table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace orvane {

// Takes the totients phi(low .. low + values.size() - 1), segment after
// segment; returns false when it wants no more.
using SegmentConsumer = std::function<bool(std::span<std::uint64_t const> values, std::uint64_t low)>;

// Hands phi(first..last) to the consumer in ascending segments, and may stop
// early only when the values run out. May be called again.
using TotientSource = std::function<void(std::uint64_t first, std::uint64_t last, SegmentConsumer const& consume)>;

// The totients of the segmented sieve, from any index.
TotientSource sieve_source();

// The same for the sweeps of one census of first..last, on any threads:
// the sieving powers are found once and shared.
TotientSource shared_sieve_source(std::uint64_t first, std::uint64_t last);

// Values read from a table: phi(i) is table[i]; nothing past its end.
TotientSource table_source(std::span<std::uint64_t const> table);

// The segments of the census's sieve.
inline constexpr std::size_t census_segment_size = std::size_t{1} << 15;

} // namespace orvane
