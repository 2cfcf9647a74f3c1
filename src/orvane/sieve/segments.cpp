// Euler's totient phi(first..last) in 64-bit entries by a segmented sieve.
//
// phi is multiplicative. An entry starts as phi of nothing, 1, with a
// cofactor, the index itself. Each odd prime power q = p^e <= last with
// p <= sqrt(last) then visits its multiples: phi gains p - 1 for e = 1 and p
// for e > 1, and the cofactor loses one factor p. That division is exact,
// so it is a multiplication by p's inverse modulo 2^64: no hardware divide.
// The first powers of 3, 5, 7, 11 and 13 repeat with period 15015 and are
// laid down from one period computed at the start. What is left of the
// cofactor is a power of 2 times 1 or the one prime factor above sqrt(last),
// and both are added at the end. The powers of the primes up to 2^15 visit
// every segment; the larger primes wait in buckets (buckets.cpp), and a
// narrow window far out finds its primes as it uses them
// (streamed_primes.cpp).
//
// A sweep may start at any index: each power's first multiple there takes
// one division, and the indices below are never visited.
//
// Cost: about 1.4 strided updates per index at n = 2e8 (the sum of 1/q over
// the powers), no hardware divide past the start; memory (sieving_memory):
// 16 bytes of scratch and 8 of values per segment position, the period,
// 8 bytes for each small power's next multiple, and the buckets.
// No index or step passes 2^64 - 1, so any last is allowed.
#include "segments.hpp"

#include "modular.hpp"
#include "odd_primes.hpp"
#include "streamed_primes.hpp"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace orvane {
namespace {

// phi's and the cofactor's share of the pattern primes, for each residue
// modulo their product.
std::vector<PartialTotient> pattern_period_entries() {
  std::vector<PartialTotient> pattern(pattern_period, PartialTotient{1, 1});
  for (std::uint64_t p : pattern_primes) {
    std::uint64_t const inverse = inverse_mod_2_64(p);
    for (std::uint64_t r = 0; r < pattern_period; r += p) {
      pattern[r].phi *= p - 1;
      pattern[r].cofactor *= inverse;
    }
  }
  return pattern;
}

// The three passes over a segment. The first and last touch every entry
// in order and vectorise; they are compiled for each vector width.
[[gnu::always_inline]] inline void sieve_segment_body(TotientSegments& segments, std::uint64_t* phi, std::size_t size) {
  std::uint64_t const low = segments.next_index;
  std::uint64_t const hi = low + (size - 1); // the segment's last index
  PartialTotient* const partial = segments.partial.data();
  PartialTotient const* const pattern = segments.pattern.data();

  // The pattern primes' shares, in runs that do not wrap around the period.
  auto residue = static_cast<std::size_t>(low % pattern_period);
  for (std::size_t i = 0; i < size;) {
    std::size_t const run = std::min<std::size_t>(size - i, pattern_period - residue);
    PartialTotient const* const share = pattern + residue;
    std::uint64_t const index = low + i;
    for (std::size_t t = 0; t < run; ++t) partial[i + t] = {share[t].phi, (index + t) * share[t].cofactor};
    i += run;
    residue = 0;
  }

  if (segments.streamed)
    sieve_streamed_primes(low, hi, segments.last, partial);
  else
    for (std::size_t i = 0; i < segments.next_multiple.size(); ++i)
      sieve_power(segments.powers->small[i], segments.next_multiple[i], low, hi, partial);
  if (!segments.buckets.empty()) sieve_buckets(segments, low, partial);
  ++segments.segment;

  // What is left of the cofactor is L = 2^t q, q being 1 or the one prime
  // factor above sqrt(last), and it contributes phi(2^t) phi(q). With b = 2^t
  // the lowest set bit of L, that is (L - b) / 2^[t>0] when q > 1 and
  // b / 2^[t>0] when q = 1; L = 0 only at the index 0, whose phi is 0.
  for (std::size_t i = 0; i < size; ++i) {
    std::uint64_t const rest = partial[i].cofactor;
    std::uint64_t const lowest_bit = rest & (0 - rest);
    std::uint64_t const share = rest == lowest_bit ? lowest_bit : rest - lowest_bit;
    std::uint64_t const even = (rest & 1) - 1; // all ones when rest is even
    phi[i] = partial[i].phi * (((share >> 1) & even) | (share & ~even));
  }

  segments.next_index = hi + 1; // wraps only past the index 2^64 - 1, when the sweep is over
}

void sieve_segment_baseline(TotientSegments& segments, std::uint64_t* phi, std::size_t size) {
  sieve_segment_body(segments, phi, size);
}
#if defined(__x86_64__)
[[gnu::target("avx2")]] void sieve_segment_avx2(TotientSegments& segments, std::uint64_t* phi, std::size_t size) {
  sieve_segment_body(segments, phi, size);
}
[[gnu::target("avx512f,avx512dq,avx512vl")]] void sieve_segment_avx512(TotientSegments& segments, std::uint64_t* phi,
                                                                       std::size_t size) {
  sieve_segment_body(segments, phi, size);
}
#endif

} // namespace

std::vector<SegmentSieve> runnable_segment_sieves() {
  std::vector<SegmentSieve> sieves = {sieve_segment_baseline};
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) sieves.push_back(sieve_segment_avx2);
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl"))
    sieves.push_back(sieve_segment_avx512);
#endif
  return sieves;
}

void restart_totient_segments(TotientSegments& segments, std::uint64_t first, std::uint64_t last) {
  segments.next_index = first;
  segments.last = last;
  segments.first = first;
  segments.segment = 0;
  segments.segment_size = std::min<std::uint64_t>(segments.longest_segment - 1, last - first) + 1;
  segments.segment_shift = static_cast<unsigned>(std::bit_width(segments.segment_size - 1));
  if (!segments.streamed) {
    // Shared primes found for a larger last include some beyond this one,
    // whose first multiple lies past it: they never visit.
    std::vector<SievingPower> const& small = segments.powers->small;
    segments.next_multiple.resize(small.size());
    for (std::size_t i = 0; i < small.size(); ++i) segments.next_multiple[i] = first_multiple(small[i].q, first);
    // What an earlier sweep left waiting is spare.
    for (Bucket& bucket : segments.buckets) {
      for (BucketBlock* block = bucket.top; block != nullptr; block = block->below)
        segments.spare_blocks.push_back(block);
      bucket = {};
    }
    std::vector<std::uint32_t> const& large = segments.powers->large;
    if (!large.empty()) {
      // A bucket entry has 15 bits for the offset, and the next multiples
      // are placed by shifts (a sweep of one segment places none).
      bool const one_segment = last - first < segments.segment_size;
      if (segments.segment_size > (std::uint64_t{1} << bucket_offset_bits) ||
          (!one_segment && !std::has_single_bit(segments.segment_size)))
        throw std::invalid_argument("segments with sieving primes above 2^15 are a power of two up to 2^15 long");
      segments.buckets.assign(bucket_ring_size(large.back(), segments.segment_size, last - first), Bucket{});
      place_large_primes(segments, large);
    }
  }
  segments.partial.resize(static_cast<std::size_t>(segments.segment_size));
}

TotientSegments start_totient_segments(std::uint64_t first, std::uint64_t last, std::size_t segment_size,
                                       SievingPowers const& powers) {
  TotientSegments segments;
  segments.longest_segment = segment_size;
  segments.streamed = !powers && segment_size > last - first && streams_sieving_primes(first, last);
  if (!segments.streamed) segments.powers = powers ? powers : find_sieving_powers(last);
  segments.pattern = pattern_period_entries();
  segments.sieve = runnable_segment_sieves().back();
  restart_totient_segments(segments, first, last);
  return segments;
}

void sieve_next_segment(TotientSegments& segments, std::span<std::uint64_t> phi) {
  segments.sieve(segments, phi.data(), phi.size());
}

namespace {

// What one sweep over width + 1 indices holds of its own: its next
// multiples and bucket entries when it keeps the primes, the small primes'
// period, and scratch and values for a segment no longer than the sweep.
std::uint64_t sweep_memory(std::uint64_t width, std::size_t segment_size, bool keeps_primes, std::uint64_t last) {
  std::uint64_t const segment = std::min<std::uint64_t>(segment_size, width + 1);
  std::uint64_t const next_multiples = small_power_bound(last) * sizeof(std::uint64_t);
  std::uint64_t const own =
      pattern_period * sizeof(PartialTotient) + segment * (sizeof(PartialTotient) + sizeof(std::uint64_t));
  return keeps_primes ? own + next_multiples + bucket_memory(last, width, segment_size) : own;
}

} // namespace

bool streams_sieving_primes(std::uint64_t first, std::uint64_t last) {
  return last - first < (std::uint64_t{1} << 20) && sieving_primes_memory(last) > (64u << 20);
}

std::uint64_t sieving_memory(std::uint64_t first, std::uint64_t last, std::size_t segment_size) {
  // The sieving primes, reserved at their bounds, and the sieve of
  // Eratosthenes that finds them; or, streamed, that sieve alone. Then this
  // sweep's own share.
  std::uint64_t const root = integer_sqrt(last);
  if (streams_sieving_primes(first, last))
    return odd_primes_memory(root) +
           sweep_memory(last - first, static_cast<std::size_t>(last - first) + 1, false, last);
  return sieving_primes_memory(last) + odd_primes_memory(root) + shared_sieving_memory(first, last, segment_size);
}

std::uint64_t shared_sieving_memory(std::uint64_t first, std::uint64_t last, std::size_t segment_size) {
  return sweep_memory(last - first, segment_size, true, last);
}

} // namespace orvane
