// Euler's totient in 64-bit entries, segment by segment in ascending order
// from any index: a sweep and its segments.
#pragma once

#include "buckets.hpp"
#include "sieving_primes.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace orvane {

// An entry while the sieve runs: phi of the part of the index factored so
// far, and the part that is left.
struct PartialTotient {
  std::uint64_t phi;
  std::uint64_t cofactor;
};

struct TotientSegments;
using SegmentSieve = void (*)(TotientSegments& segments, std::uint64_t* phi, std::size_t size);

// What a sweep over the indices first..last carries from one segment to the next.
struct TotientSegments {
  std::uint64_t next_index = 0; // where the next segment starts
  std::uint64_t last = 0;
  // Whether the sieving primes are found anew for the one segment there is,
  // rather than kept in powers: a narrow window far out.
  bool streamed = false;
  SievingPowers powers;
  // For each small power, the next multiple a segment has to visit; 0 once
  // none is left below 2^64.
  std::vector<std::uint64_t> next_multiple;
  // The large primes by the segment of their next multiple, a ring of at
  // least as many buckets as the longest step spans segments, a power of
  // two; the first segment of the sweep is bucket 0.
  std::uint64_t first = 0;
  std::uint64_t segment_size = 0;    // of this sweep: at most the longest, and no longer than the sweep
  std::uint64_t longest_segment = 0; // as the segments were started with
  unsigned segment_shift = 0;        // log2 of segment_size, rounded up
  std::uint64_t segment = 0;         // the number of the next segment since first
  std::vector<Bucket> buckets;
  std::vector<std::unique_ptr<BucketBlock>> blocks; // every block of the sweep
  std::vector<BucketBlock*> spare_blocks;
  std::vector<PartialTotient> pattern; // the small primes' contributions, one period
  std::vector<PartialTotient> partial; // scratch, one entry per segment position
  std::vector<std::uint64_t> values;   // the last segment for sweep_totient_segments
  SegmentSieve sieve = nullptr;        // the passes, for the widest vector unit there is
};

// Whether a sweep over first..last finds its sieving primes anew for one
// segment of the whole range rather than keeping them: a range narrower than
// 2^20 whose list of powers would pass 64 MiB (last above about 6.6e16).
bool streams_sieving_primes(std::uint64_t first, std::uint64_t last);

// Starts a sweep over first..last in segments of at most segment_size
// indices (one segment of the whole range when the primes are streamed),
// with the powers found for a last at least this one, or found here. With
// sieving primes above 2^15 (a last from 2^30 on), a sweep of more than one
// segment takes segments of a power of two up to 2^15, else
// std::invalid_argument.
TotientSegments start_totient_segments(std::uint64_t first, std::uint64_t last, std::size_t segment_size,
                                       SievingPowers const& powers = {});
inline TotientSegments start_totient_segments(std::uint64_t last, std::size_t segment_size) {
  return start_totient_segments(0, last, segment_size);
}

// Starts segments, which keep their powers and segment size, on a new sweep
// over first..last within the last they were found for, reusing what they
// hold: a sweep that takes over an earlier one's touches no fresh memory.
void restart_totient_segments(TotientSegments& segments, std::uint64_t first, std::uint64_t last);

// Fills phi[i] = phi(next_index + i) for the next phi.size() indices (at most
// the segment size, not past last) and advances past them.
void sieve_next_segment(TotientSegments& segments, std::span<std::uint64_t> phi);

// The passes of sieve_next_segment compiled for each vector width this
// processor can run, narrowest first; a sweep uses the last.
std::vector<SegmentSieve> runnable_segment_sieves();

// Sieves the rest of the sweep a segment at a time and calls
// consume(values, low) with each, phi(low ..) in values, until it returns
// false or the sweep's last is reached.
template <typename Consume> void sweep_totient_segments(TotientSegments& segments, Consume&& consume) {
  std::uint64_t const segment_size = segments.segment_size;
  segments.values.resize(segments.partial.size());
  std::uint64_t* const phi = segments.values.data();
  // last - low is tested rather than low + segment_size, which may pass 2^64.
  for (std::uint64_t low = segments.next_index;; low += segment_size) {
    std::uint64_t const left = segments.last - low;
    std::size_t const length = left < segment_size ? static_cast<std::size_t>(left) + 1 : segment_size;
    sieve_next_segment(segments, std::span(phi, length));
    if (!consume(std::span<std::uint64_t const>(phi, length), low) || left < segment_size) return;
  }
}

// Sieves phi(first..last) a segment at a time and calls consume(values, low)
// with each, phi(low ..) in values, until it returns false or last is reached.
template <typename Consume>
void for_each_totient_segment(std::uint64_t first, std::uint64_t last, std::size_t segment_size, Consume&& consume,
                              SievingPowers const& powers = {}) {
  if (!powers && streams_sieving_primes(first, last)) segment_size = static_cast<std::size_t>(last - first) + 1;
  TotientSegments segments = start_totient_segments(first, last, segment_size, powers);
  sweep_totient_segments(segments, consume);
}

// Bytes a sweep over first..last holds at its peak: the sieving powers
// (reserved once at their bound) or the streamed primes' sieve, the small
// primes' period, and its scratch and values for a segment.
std::uint64_t sieving_memory(std::uint64_t first, std::uint64_t last, std::size_t segment_size);

// Bytes of each further sweep that shares the powers of another: its next
// multiples, period, scratch and values.
std::uint64_t shared_sieving_memory(std::uint64_t first, std::uint64_t last, std::size_t segment_size);

} // namespace orvane
