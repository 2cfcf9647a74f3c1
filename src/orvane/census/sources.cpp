// Sources of totients for the sweeps of a census. The shared source finds
// the sieving powers through the census's last index once, by the first
// sweep that needs them, and a sweep that ends leaves its segments
// (scratch, buckets and their blocks) to the next: the chunks of a census
// touch fresh memory only for the first few. A narrow window far out
// streams its primes instead (segments.cpp).
#include "sources.hpp"

#include "totients_through.hpp"

#include <memory>
#include <mutex>
#include <vector>

namespace orvane {

TotientSource sieve_source() {
  return [](std::uint64_t first, std::uint64_t last, SegmentConsumer const& consume) {
    for_each_totient_segment(first, last, census_segment_size, consume);
  };
}

TotientSource shared_sieve_source(std::uint64_t first, std::uint64_t last) {
  // A narrow window far out streams its primes; otherwise the sieving powers
  // through last are found once, by the first sweep that needs them, and a
  // sweep that ends leaves its segments (scratch, buckets) to the next one,
  // so the chunks of a census touch fresh memory only for the first few.
  if (streams_sieving_primes(first, last)) return sieve_source();
  struct Shared {
    std::once_flag found;
    SievingPowers powers;
    std::mutex spare_lock;
    std::vector<std::unique_ptr<TotientSegments>> spare;
  };
  auto shared = std::make_shared<Shared>();
  return [shared, last](std::uint64_t from, std::uint64_t to, SegmentConsumer const& consume) {
    std::call_once(shared->found, [&] { shared->powers = find_sieving_powers(last); });
    std::unique_ptr<TotientSegments> segments;
    {
      std::lock_guard const hold(shared->spare_lock);
      if (!shared->spare.empty()) {
        segments = std::move(shared->spare.back());
        shared->spare.pop_back();
      }
    }
    if (segments)
      restart_totient_segments(*segments, from, to);
    else
      segments =
          std::make_unique<TotientSegments>(start_totient_segments(from, to, census_segment_size, shared->powers));
    sweep_totient_segments(*segments, consume);
    std::lock_guard const hold(shared->spare_lock);
    shared->spare.push_back(std::move(segments));
  };
}

TotientSource table_source(std::span<std::uint64_t const> table) {
  return [table](std::uint64_t first, std::uint64_t last, SegmentConsumer const& consume) {
    if (table.empty()) return;
    std::uint64_t const end = std::min<std::uint64_t>(last, table.size() - 1);
    if (first > end) return;
    consume(table.subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(end - first) + 1), first);
  };
}

} // namespace orvane
