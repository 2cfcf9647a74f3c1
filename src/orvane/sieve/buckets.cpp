// The large primes' buckets. A prime above 2^15 has at most one multiple in
// a segment of at most 2^15, so it waits in the bucket of the segment that
// holds its next multiple, in a ring of buckets no longer than the segments
// the sweep can reach, and is visited only there: a segment costs the
// multiples it holds, not the number of sieving primes. At each multiple
// the higher powers of the prime are found by exact division, so they need
// no entries of their own. An entry is 8 bytes: p, the offset of its
// multiple in the segment, and p^-1 modulo 2^17, which two Newton steps
// take to p^-1 modulo 2^64. The buckets are stacks of 8 KiB blocks, spare
// again once read.
//
// Cost: a division to place each prime at its first multiple, then per
// multiple one visit and one scattered write; memory 8 bytes an entry in
// blocks (bucket_memory), a begun block for each segment a bucket waits for.
#include "buckets.hpp"

#include "modular.hpp"
#include "segments.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace orvane {
namespace {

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

} // namespace

void place_large_primes(TotientSegments& segments, std::span<std::uint32_t const> large) {
  for (std::uint32_t p : large) {
    std::uint64_t const j = first_multiple(p, segments.first);
    if (j != 0 && j <= segments.last) place_large_prime(segments, p, j);
  }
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

std::uint64_t bucket_ring_size(std::uint64_t longest_step, std::uint64_t segment_size, std::uint64_t width) {
  // A step of p < 2^32 spans at most p / segment_size + 1 segments; a prime
  // waits only for a multiple within the sweep, one of its segments.
  std::uint64_t const segments = width / segment_size + 1;
  return std::bit_ceil(std::min(longest_step / segment_size + 2, segments));
}

// Only the large primes with a multiple in the sweep's width are placed:
// all of them when the width reaches sqrt(n), else about the primes up to
// the width and width (ln ln sqrt(n) - ln ln width) more. They fill blocks,
// and each of the sweep's segments may have one more begun.
std::uint64_t bucket_memory(std::uint64_t n, std::uint64_t width, std::uint64_t segment_size) {
  if (width < segment_size) segment_size = width + 1; // a sweep's segments are no longer than it
  std::uint64_t placed = large_prime_bound(n);
  if (placed == 0) return 0;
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
  return blocks * (sizeof(BucketBlock) + 2 * sizeof(void*)) + ring * sizeof(Bucket);
}

} // namespace orvane
