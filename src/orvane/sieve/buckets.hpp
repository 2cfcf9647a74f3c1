// The large sieving primes (above 2^15) wait in buckets, one for each coming
// segment in a ring, for the segment that holds their next multiple.
#pragma once

#include <cstdint>
#include <span>

namespace orvane {

struct PartialTotient;
struct TotientSegments;

// A large prime waiting for a segment, in 64 bits: the offset of its
// multiple from the segment's start (below 2^15) in the lowest 15 bits,
// p^-1 modulo 2^17 in the 17 above, from which two Newton steps give p^-1
// modulo 2^64, and p in the upper 32.
using BucketEntry = std::uint64_t;
inline constexpr unsigned bucket_offset_bits = 15;

// The entries waiting for one segment are a stack of fixed blocks of 8 KiB.
// Once the segment is sieved its blocks go back to a list of spare ones, so
// a sweep holds about as many blocks as entries wait at once, and never
// copies an entry to grow a list.
struct BucketBlock {
  static constexpr std::uint32_t capacity = 1014;
  static constexpr std::uint32_t lookahead = 8; // entries read past the last to fetch ahead
  BucketBlock* below;                           // the block filled before this one for the same segment
  BucketEntry entries[capacity + lookahead];    // what is past the last is old entries or zero
};

// A bucket: its top block, and where the next entry goes there. A
// placement writes through the cursor, and reads no block header.
struct Bucket {
  BucketBlock* top = nullptr;
  BucketEntry* cursor = nullptr;
  BucketEntry* end = nullptr; // top's entries + capacity: the top is full when the cursor reaches it
};

// The buckets in the ring of a sweep over last - first + 1 = width + 1
// indices whose largest prime step is longest_step.
std::uint64_t bucket_ring_size(std::uint64_t longest_step, std::uint64_t segment_size, std::uint64_t width);

// Puts each large prime with a multiple in the sweep into the bucket of the
// segment of its first multiple there.
void place_large_primes(TotientSegments& segments, std::span<std::uint32_t const> large);

// Visits the large primes waiting for the segment that starts at low, and
// places each at its next multiple, or lets it go past the sweep's last.
void sieve_buckets(TotientSegments& segments, std::uint64_t low, PartialTotient* partial);

// Bytes a sweep over width + 1 indices through n holds for its large
// primes: their entries in blocks, a begun block a segment, and the ring.
std::uint64_t bucket_memory(std::uint64_t n, std::uint64_t width, std::uint64_t segment_size);

} // namespace orvane
