// Ranks of consecutive blocks read from their ends, for many blocks at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvane {

// For the blocks ending at wide[e], e in 0..count-1 (the K - 1 values before
// each are readable): rank[e] = the sum of a_j j! for j = 1..K-1, where a_j is
// the number of values after position e - j, up to e, that are below the
// value at e - j; repeats[e] = whether the value at e equals one of the K - 1
// before it. narrow, when not null, holds 32-bit keys of the values, in the
// same order except that unequal values may share a key, and the blocks are
// ranked by their keys (repeats then flags equal keys).
using RankKernel = void (*)(std::size_t K, std::uint64_t const* wide, std::uint32_t const* narrow, std::size_t count,
                            std::uint64_t* rank, std::uint8_t* repeats);

// The same from the 64-bit values alone, for any K, with no vector unit
// beyond the baseline: for the few blocks ranked again far out.
void exact_block_ranks(std::size_t K, std::uint64_t const* wide, std::size_t count, std::uint64_t* rank,
                       std::uint8_t* repeats);

// The kernel for the widest vector unit this processor has.
RankKernel widest_rank_kernel();

// The vector unit the widest kernel uses: "SSE2", "AVX2" or "AVX-512".
char const* vector_unit_name();

// Every kernel this processor can run, narrowest first: one source compiled
// for each vector width.
std::vector<RankKernel> runnable_rank_kernels();

} // namespace orvane
