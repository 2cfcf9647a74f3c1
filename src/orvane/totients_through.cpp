// Euler's totient phi(0..n) in 64-bit entries by a segmented sieve.
//
// phi is multiplicative. An entry starts as phi of nothing, 1, with a
// cofactor, the index itself. Each odd prime power q = p^e <= n with
// p <= sqrt(n) then visits its multiples: phi gains p - 1 for e = 1 and p
// for e > 1, and the cofactor loses one factor p. That division is exact,
// so it is a multiplication by p's inverse modulo 2^64: no hardware divide.
// The first powers of 3, 5, 7, 11 and 13 repeat with period 15015 and are
// laid down from one period computed at the start. What is left of the
// cofactor is a power of 2 times 1 or the one prime factor above sqrt(n),
// and both are added at the end.
//
// Small and large primes. The powers of the primes up to 2^15 visit every
// segment. A prime above 2^15 has at most one multiple in a segment of
// 2^15, so it waits in a bucket, one for each coming segment in a ring, and
// is visited only by the segment that holds its next multiple: a segment
// costs the multiples it holds, not the number of sieving primes. At each
// multiple the higher powers of the prime are found by exact division
// (t = m p^-1 is m / p when t p < 2^64), so they need no entries of their
// own. An entry is 8 bytes: p, the offset of its multiple in the segment,
// and p^-1 modulo 2^17, which two Newton steps take to p^-1 modulo 2^64.
// The buckets are stacks of 8 KiB blocks, spare again once read.
//
// The sieving primes, the odd p <= sqrt(n), come from a sieve of
// Eratosthenes.
//
// A sweep may start at any index: each power's first multiple there takes
// one division, and the indices below are never visited. A narrow window far
// out (near 2^64 the primes to 2^32 would take gigabytes as a list) is one
// segment, and its primes come from a sieve of Eratosthenes as they are
// used, each power placed by one division.
//
// Cost: about 1.4 strided updates per index at n = 2e8 (the sum of 1/q over
// the powers), no hardware divide past the start; memory 16 bytes of
// scratch per segment position, 24 bytes per small power and 4 per large
// prime shared by every sweep of a census, and in each sweep 8 for each
// small power's next multiple and 8 for each large prime's bucket entry
// (with up to one begun block for each segment the sweep spans).
// No index or step passes 2^64 - 1, so any last is allowed.
#include "totients_through.hpp"

#include "odd_primes.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <stdexcept>

namespace orvane {
namespace {

constexpr std::array<std::uint64_t, 5> pattern_primes = {3, 5, 7, 11, 13};
constexpr std::uint64_t pattern_period = 3 * 5 * 7 * 11 * 13;

std::uint64_t integer_sqrt(std::uint64_t n) {
  auto r = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
  while (r > 0 && r > n / r) --r;
  while (r + 1 <= n / (r + 1)) ++r;
  return r;
}

// Newton's iteration for x * y = 1 modulo 2^64, x odd: 3x xor 2 is the
// inverse to 5 bits, and each step doubles the bits that are right.
std::uint64_t inverse_mod_2_64(std::uint64_t x) {
  std::uint64_t y = (3 * x) ^ 2;
  for (int i = 0; i < 4; ++i) y *= 2 - x * y;
  return y;
}

bool in_pattern(std::uint64_t p) {
  return std::find(pattern_primes.begin(), pattern_primes.end(), p) != pattern_primes.end();
}

// The odd prime powers to sieve with one by one for the primes up to the
// threshold, and the primes above it up to sqrt(last), from the sieve of
// Eratosthenes (a sweep of this sieve through sqrt(last) would do, at about
// twice the cost: 0.09 to 0.13 s against 0.04 to 0.07 s near 10^15).
SievingPrimes sieving_primes(std::uint64_t last) {
  std::uint64_t const root = integer_sqrt(last);
  SievingPrimes primes;
  if (root < 3) return primes;
  // Reserved at their bounds, so the lists never grow by doubling.
  primes.small.reserve(static_cast<std::size_t>(small_power_bound(last)));
  primes.large.reserve(static_cast<std::size_t>(large_prime_bound(last)));
  for_each_odd_prime(root, [&](std::uint64_t p) {
    if (p > large_prime_threshold) {
      primes.large.push_back(static_cast<std::uint32_t>(p));
      return;
    }
    std::uint64_t const inverse = inverse_mod_2_64(p);
    // q <= last / p before each step keeps q * p below 2^64.
    for (std::uint64_t q = p, e = 1;; ++e) {
      if (e > 1 || !in_pattern(p)) primes.small.push_back({q, e == 1 ? p - 1 : p, inverse});
      if (q > last / p) break;
      q *= p;
    }
  });
  return primes;
}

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

// Visits the multiples of the power from its next one through hi, the last
// index of the segment that starts at low. The step is taken only while it
// stays within the segment, hi - j >= q, so j never passes 2^64 - 1 (q
// reaches 2^63 and more far out, 3^40 for one).
void sieve_power(SievingPower const& power, std::uint64_t& next_multiple, std::uint64_t low, std::uint64_t hi,
                 PartialTotient* partial) {
  std::uint64_t const q = power.q;
  std::uint64_t const phi_factor = power.phi_factor;
  std::uint64_t const inverse_p = power.inverse_p;
  std::uint64_t j = next_multiple;
  if (j < low || j > hi) return; // below low only when marked 0: none is left
  for (;;) {
    PartialTotient& entry = partial[j - low];
    entry.phi *= phi_factor;
    entry.cofactor *= inverse_p;
    if (hi - j < q) break;
    j += q;
  }
  next_multiple = j > UINT64_MAX - q ? 0 : j + q;
}

// The first multiple of q at or after first, and above 0; 0 when there is
// none below 2^64.
std::uint64_t first_multiple(std::uint64_t q, std::uint64_t first) {
  if (first <= q) return q;
  std::uint64_t const past = first % q;
  if (past == 0) return first;
  return first > UINT64_MAX - (q - past) ? 0 : first + (q - past);
}

// The powers of the odd primes up to sqrt(last), placed in the segment
// low..hi as they come from the prime sieve, nothing kept.
[[gnu::noinline]] void sieve_streamed_primes(std::uint64_t low, std::uint64_t hi, std::uint64_t last,
                                             PartialTotient* partial) {
  for_each_odd_prime(integer_sqrt(last), [&](std::uint64_t p) {
    std::uint64_t inverse = 0;
    for (std::uint64_t q = p, e = 1;; ++e) {
      if (e > 1 || !in_pattern(p)) {
        std::uint64_t const j = first_multiple(q, low);
        if (j != 0 && j <= hi) {
          if (inverse == 0) inverse = inverse_mod_2_64(p);
          std::uint64_t next = j;
          sieve_power(SievingPower{q, e == 1 ? p - 1 : p, inverse}, next, low, hi, partial);
        }
      }
      if (q > last / p) break;
      q *= p;
    }
  });
}

// The multiple of the large prime p in its segment (p > 2^15, and segments
// are at most 2^15 long), and every power of p that divides it. Once the
// cofactor c has lost one factor p, p^2 divides the index when p divides c,
// and t = c p^-1 modulo 2^64 tells: when p divides c, t = c / p < 2^64 /
// 2^30; when it does not, t p = c modulo 2^64 only, so t p passes 2^64 and
// t > 2^32. One product and a compare thus pass over nearly every multiple,
// and the rare t < 2^34 is tested exactly: c is a multiple of p when
// u = c p^-1 modulo 2^64 has u p < 2^64.
[[gnu::always_inline]] inline void sieve_large_prime(std::uint64_t p, std::uint64_t inverse_17_bits,
                                                     PartialTotient& entry) {
  std::uint64_t inverse = inverse_17_bits;
  for (int i = 0; i < 2; ++i) inverse *= 2 - p * inverse; // right to 34, then 68 bits
  entry.phi *= p - 1;
  entry.cofactor *= inverse;
  if (entry.cofactor * inverse < (std::uint64_t{1} << 34)) [[unlikely]]
    for (;;) {
      std::uint64_t const u = entry.cofactor * inverse;
      std::uint64_t product;
      if (__builtin_mul_overflow(u, p, &product)) break;
      entry.phi *= p;
      entry.cofactor = u;
    }
}

constexpr std::uint64_t offset_mask = (std::uint64_t{1} << bucket_offset_bits) - 1;
constexpr std::uint64_t inverse_17_mask = (std::uint64_t{1} << 17) - 1;

// A new top block for the bucket: a spare one, or a new one.
[[gnu::noinline]] void new_bucket_block(TotientSegments& segments, Bucket& bucket) {
  BucketBlock* block;
  if (!segments.spare_blocks.empty()) {
    block = segments.spare_blocks.back();
    segments.spare_blocks.pop_back();
  } else {
    block = segments.blocks.emplace_back(std::make_unique<BucketBlock>()).get();
  }
  block->below = bucket.top;
  bucket = {block, block->entries, block->entries + BucketBlock::capacity};
}

// Puts an entry on top of a bucket.
[[gnu::always_inline]] inline void push_entry(TotientSegments& segments, Bucket& bucket, BucketEntry entry) {
  if (bucket.cursor == bucket.end) [[unlikely]]
    new_bucket_block(segments, bucket);
  *bucket.cursor++ = entry;
}

// Puts p, whose next multiple is j, into the bucket of j's segment, with
// the bits of p^-1 the entry carries.
void place_large_prime(TotientSegments& segments, std::uint64_t p, std::uint64_t j) {
  std::uint64_t const from_first = j - segments.first;
  std::uint64_t const segment = from_first / segments.segment_size;
  std::uint64_t const offset = from_first % segments.segment_size;
  push_entry(segments, segments.buckets[segment & (segments.buckets.size() - 1)],
             p << 32 | (inverse_mod_2_64(p) & inverse_17_mask) << bucket_offset_bits | offset);
}

// The large primes whose next multiple lies in this segment: each visits,
// and waits in the bucket of its next multiple's segment, or leaves when
// that passes last. The bucket's blocks are spare again once read; none of
// the visits places a prime in this same bucket. What the loop reads of
// the segments is held in locals: the entries it writes could otherwise
// alias it, and it would be read again at every entry. Next multiples are
// placed by shifts: a sweep of several segments has segments a power of two
// long, and a sweep of one places none (they are past its end).
[[gnu::noinline]] void sieve_buckets(TotientSegments& segments, std::uint64_t low, PartialTotient* partial) {
  std::uint64_t const last = segments.last;
  std::uint64_t const segment = segments.segment;
  unsigned const shift = segments.segment_shift;
  std::uint64_t const size_mask = segments.segment_size - 1;
  Bucket* const ring = segments.buckets.data();
  std::uint64_t const ring_mask = segments.buckets.size() - 1;
  Bucket& bucket = ring[segment & ring_mask];
  BucketBlock* block = bucket.top;
  BucketEntry const* end = bucket.cursor; // the top is filled to its cursor, the blocks below it are full
  bucket = {};
  while (block != nullptr) {
    for (BucketEntry const* next_entry = block->entries; next_entry != end; ++next_entry) {
      // The visits are scattered over the segment: fetch one a few entries
      // ahead (past the last, an old entry or zero: a harmless fetch).
      __builtin_prefetch(partial + (next_entry[BucketBlock::lookahead] & offset_mask), 1);
      BucketEntry const entry = *next_entry;
      std::uint64_t const p = entry >> 32;
      std::uint64_t const offset = entry & offset_mask;
      sieve_large_prime(p, (entry >> bucket_offset_bits) & inverse_17_mask, partial[offset]);
      if (last - (low + offset) < p) continue; // no multiple left
      std::uint64_t const next = offset + p;   // from this segment's start
      push_entry(segments, ring[(segment + (next >> shift)) & ring_mask], (entry & ~offset_mask) | (next & size_mask));
    }
    BucketBlock* const below = block->below;
    segments.spare_blocks.push_back(block);
    block = below;
    if (block != nullptr) end = block->entries + BucketBlock::capacity;
  }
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

SievingPowers find_sieving_powers(std::uint64_t last) {
  return std::make_shared<SievingPrimes const>(sieving_primes(last));
}

std::uint64_t bucket_ring_size(std::uint64_t longest_step, std::uint64_t segment_size, std::uint64_t width) {
  // A step of p < 2^32 spans at most p / segment_size + 1 segments; a prime
  // waits only for a multiple within the sweep, one of its segments.
  std::uint64_t const segments = width / segment_size + 1;
  return std::bit_ceil(std::min(longest_step / segment_size + 2, segments));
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
      for (std::uint32_t p : large) {
        std::uint64_t const j = first_multiple(p, first);
        if (j != 0 && j <= last) place_large_prime(segments, p, j);
      }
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

namespace {

// pi(x) < 1.25506 x / ln x for x > 1 (Rosser and Schoenfeld).
std::uint64_t prime_count_bound(std::uint64_t x) {
  if (x < 2) return 0;
  if (x < 17) return 6;
  double const y = static_cast<double>(x);
  return static_cast<std::uint64_t>(1.25506 * y / std::log(y)) + 1;
}

// The largest r with r^e <= n.
std::uint64_t integer_root(std::uint64_t n, unsigned e) {
  auto r = static_cast<std::uint64_t>(std::pow(static_cast<double>(n), 1.0 / e));
  auto power_at_most = [&](std::uint64_t base) { // base^e <= n, without overflow
    std::uint64_t product = 1;
    for (unsigned i = 0; i < e; ++i)
      if (__builtin_mul_overflow(product, base, &product) || product > n) return false;
    return true;
  };
  while (r > 0 && !power_at_most(r)) --r;
  while (power_at_most(r + 1)) ++r;
  return r;
}

} // namespace

std::uint64_t small_power_bound(std::uint64_t n) {
  // For each e >= 1, the primes p <= the threshold with p^e <= n (and
  // p <= sqrt(n) for e = 1).
  std::uint64_t bound = 0;
  for (unsigned e = 1; e < 64; ++e) {
    std::uint64_t const r = std::min(integer_root(n, e == 1 ? 2 : e), large_prime_threshold);
    if (r < 3) break;
    bound += prime_count_bound(r);
  }
  return bound;
}

std::uint64_t large_prime_bound(std::uint64_t n) {
  std::uint64_t const root = integer_sqrt(n);
  return root > large_prime_threshold ? prime_count_bound(root) : 0;
}

namespace {

// The shared primes, and each sweep's next multiples and bucket entries.
// Only the large primes with a multiple in the sweep's width are placed:
// all of them when the width reaches sqrt(n), else about the primes up to
// the width and width (ln ln sqrt(n) - ln ln width) more. They fill blocks,
// and each of the sweep's segments may have one more begun.
std::uint64_t shared_primes_memory(std::uint64_t n) {
  return small_power_bound(n) * sizeof(SievingPower) + large_prime_bound(n) * sizeof(std::uint32_t);
}
std::uint64_t sweep_primes_memory(std::uint64_t n, std::uint64_t width, std::uint64_t segment_size) {
  if (width < segment_size) segment_size = width + 1; // a sweep's segments are no longer than it
  std::uint64_t const small = small_power_bound(n) * sizeof(std::uint64_t);
  std::uint64_t placed = large_prime_bound(n);
  if (placed == 0) return small;
  double const root = std::sqrt(static_cast<double>(n));
  if (static_cast<double>(width) < root && width > large_prime_threshold) {
    double const w = static_cast<double>(width);
    placed = std::min(placed, prime_count_bound(width) +
                                  static_cast<std::uint64_t>(w * (std::log(std::log(root)) - std::log(std::log(w)))));
  } else if (width <= large_prime_threshold) {
    placed = std::min(placed, width + 1);
  }
  std::uint64_t const ring = bucket_ring_size(integer_sqrt(n), segment_size, width);
  std::uint64_t const begun = std::min(ring, width / segment_size + 1);
  std::uint64_t const blocks = placed / BucketBlock::capacity + 1 + begun;
  return small + blocks * (sizeof(BucketBlock) + 2 * sizeof(void*)) + ring * sizeof(Bucket);
}

// What one sweep over width + 1 indices holds of its own: its next
// multiples and bucket entries when it keeps the primes, the small primes'
// period, and scratch and values for a segment no longer than the sweep.
std::uint64_t sweep_memory(std::uint64_t width, std::size_t segment_size, bool keeps_primes, std::uint64_t last) {
  std::uint64_t const segment = std::min<std::uint64_t>(segment_size, width + 1);
  std::uint64_t const own =
      pattern_period * sizeof(PartialTotient) + segment * (sizeof(PartialTotient) + sizeof(std::uint64_t));
  return keeps_primes ? own + sweep_primes_memory(last, width, segment_size) : own;
}

} // namespace

bool streams_sieving_primes(std::uint64_t first, std::uint64_t last) {
  return last - first < (std::uint64_t{1} << 20) && shared_primes_memory(last) > (64u << 20);
}

std::uint64_t sieving_memory(std::uint64_t first, std::uint64_t last, std::size_t segment_size) {
  // The sieving primes, reserved at their bounds, and the sieve of
  // Eratosthenes that finds them; or, streamed, that sieve alone. Then this
  // sweep's own share.
  std::uint64_t const root = integer_sqrt(last);
  if (streams_sieving_primes(first, last))
    return odd_primes_memory(root) +
           sweep_memory(last - first, static_cast<std::size_t>(last - first) + 1, false, last);
  return shared_primes_memory(last) + odd_primes_memory(root) + shared_sieving_memory(first, last, segment_size);
}

std::uint64_t shared_sieving_memory(std::uint64_t first, std::uint64_t last, std::size_t segment_size) {
  return sweep_memory(last - first, segment_size, true, last);
}

} // namespace orvane
