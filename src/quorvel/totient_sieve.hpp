// Euler's totient in 32-bit entries, segment by segment in ascending order,
// or as one whole table.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quorvel {

// An odd prime power q = p^e <= n with p <= sqrt(n), and what each multiple
// of it contributes: phi gains the factor p - 1 (e = 1) or p (e > 1), and the
// cofactor loses one factor p (a multiplication by p's inverse mod 2^32).
struct PrimePower {
  std::uint32_t q;
  std::uint32_t phi_factor;
  std::uint32_t inverse_p;
  std::uint64_t next_multiple; // the first multiple of q not yet sieved
};

struct PhiAndCofactor {
  std::uint32_t phi;
  std::uint32_t cofactor;
};

// The first powers of 3, 5, 7, 11 and 13 are sieved by a pattern of this period.
inline constexpr std::size_t presieve_period = 3 * 5 * 7 * 11 * 13;

struct TotientSieve;
using SegmentPasses = void (*)(TotientSieve& sieve, std::span<std::uint32_t> phi);

// What a sweep over 0..n carries from one segment to the next.
struct TotientSieve {
  std::uint64_t next_index = 0; // where the next segment must start
  std::vector<PrimePower> powers;
  std::vector<PhiAndCofactor> presieve; // presieve_period entries
  std::vector<PhiAndCofactor> scratch;  // one entry per segment position
  SegmentPasses passes = nullptr;       // for the widest vector unit there is
};

// A sieve for the indices 0..n, segments of at most segment_size entries.
// Requires n < 2^32.
TotientSieve start_totient_sieve(std::uint64_t n, std::size_t segment_size);

// Fills phi[i] = phi(sieve.next_index + i) for the next phi.size() indices
// (at most the segment size, not past n) and advances the sieve past them.
void sieve_segment(TotientSieve& sieve, std::span<std::uint32_t> phi);

// The passes of sieve_segment compiled for each vector width this processor
// can run, narrowest first; a sieve uses the last.
std::vector<SegmentPasses> runnable_segment_passes();

// The whole table: entry i holds phi(i) for 1 <= i <= n, entry 0 holds 0.
// Requires n < 2^32.
std::vector<std::uint32_t> totient_sieve(std::uint64_t n);

} // namespace quorvel
