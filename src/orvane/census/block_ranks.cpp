// Ranks of blocks from their ends: for the block ending at e, a_j counts the
// values after position e - j, up to e, that are below the value there. The
// digits a_1 .. a_(k-1), 0 <= a_j <= j, number the strict patterns of length
// k in the factorial number system, and the rank of length k + 1 only adds
// a_k k!. The digits are formed afresh for every block, so blocks are
// independent and the compiler runs consecutive ones in the lanes of vector
// registers; the same source is compiled for SSE2, AVX2 and AVX-512 and
// chosen at run time, so the build runs on any x86-64.
//
// Cost: K (K - 1) / 2 comparisons and K - 1 more for repeats per block,
// divided among the lanes.
#include "block_ranks.hpp"

namespace orvane {
namespace {

// For the blocks that end at v + e, e in 0..count-1: rank[e] = rank_K, from
// the K - 1 values before each end, and repeats[e] = whether the value at e
// equals one of the K - 1 before it. The digits a_j are formed afresh for
// every block, so blocks are independent and the compiler runs consecutive
// ones in the lanes of vector registers.
// Value is the width the values are compared in: 32-bit keys (the values
// themselves below 2^32, farther out values shifted right, whose meeting
// keys the caller settles) put twice as many blocks in a vector register;
// K! < 2^32 for the K this is instantiated for.
template <std::size_t K, typename Value>
[[gnu::always_inline]] inline void block_ranks(Value const* v, std::size_t count, std::uint64_t* rank,
                                               std::uint8_t* repeats) {
  Value weights[K];
  weights[0] = 1;
  for (std::size_t j = 1; j < K; ++j) weights[j] = static_cast<Value>(weights[j - 1] * j);
  for (std::size_t e = 0; e < count; ++e) {
    Value const* const end = v + e;
    Value x[K]; // x[t] = the value t places before the end
#pragma GCC unroll 24
    for (std::size_t t = 0; t < K; ++t) x[t] = end[-static_cast<std::ptrdiff_t>(t)];
    Value sum = 0;
#pragma GCC unroll 24
    for (std::size_t j = 1; j < K; ++j) {
      Value a = 0;
#pragma GCC unroll 24
      for (std::size_t t = 0; t < j; ++t) a += x[t] < x[j];
      sum += a * weights[j];
    }
    Value same = 0;
#pragma GCC unroll 24
    for (std::size_t t = 1; t < K; ++t) same |= x[t] == x[0];
    rank[e] = sum;
    repeats[e] = static_cast<std::uint8_t>(same);
  }
}

// The same for any K, one block at a time.
void block_ranks_any(std::size_t K, std::uint64_t const* v, std::size_t count, std::uint64_t* rank,
                     std::uint8_t* repeats) {
  for (std::size_t e = 0; e < count; ++e) {
    // x(t): the value t places before the end.
    auto const x = [end = v + e](std::size_t t) { return end[-static_cast<std::ptrdiff_t>(t)]; };
    std::uint64_t sum = 0;
    std::uint64_t weight = 1;
    for (std::size_t j = 1; j < K; ++j) {
      weight *= j;
      std::uint64_t a = 0;
      for (std::size_t t = 0; t < j; ++t) a += x(t) < x(j);
      sum += a * weight;
    }
    bool same = false;
    for (std::size_t t = 1; t < K; ++t) same |= x(t) == x(0);
    rank[e] = sum;
    repeats[e] = same;
  }
}

template <typename Value>
[[gnu::always_inline]] inline void ranks_of_width(std::size_t K, Value const* v, std::size_t count, std::uint64_t* rank,
                                                  std::uint8_t* repeats) {
  switch (K) {
  case 1: return block_ranks<1>(v, count, rank, repeats);
  case 2: return block_ranks<2>(v, count, rank, repeats);
  case 3: return block_ranks<3>(v, count, rank, repeats);
  case 4: return block_ranks<4>(v, count, rank, repeats);
  case 5: return block_ranks<5>(v, count, rank, repeats);
  case 6: return block_ranks<6>(v, count, rank, repeats);
  case 7: return block_ranks<7>(v, count, rank, repeats);
  case 8: return block_ranks<8>(v, count, rank, repeats);
  case 9: return block_ranks<9>(v, count, rank, repeats);
  case 10: return block_ranks<10>(v, count, rank, repeats);
  case 11: return block_ranks<11>(v, count, rank, repeats);
  }
}

// narrow, when given, holds 32-bit keys of the values in wide, ranked in their place.
[[gnu::always_inline]] inline void ranks_for(std::size_t K, std::uint64_t const* wide, std::uint32_t const* narrow,
                                             std::size_t count, std::uint64_t* rank, std::uint8_t* repeats) {
  if (K > 11) return block_ranks_any(K, wide, count, rank, repeats);
  if (narrow) return ranks_of_width(K, narrow, count, rank, repeats);
  ranks_of_width(K, wide, count, rank, repeats);
}

// One source, compiled for each vector width and chosen at run time, so
// that the build runs on any x86-64 and uses what the processor has.
void ranks_baseline(std::size_t K, std::uint64_t const* wide, std::uint32_t const* narrow, std::size_t count,
                    std::uint64_t* rank, std::uint8_t* repeats) {
  ranks_for(K, wide, narrow, count, rank, repeats);
}
#if defined(__x86_64__)
[[gnu::target("avx2")]] void ranks_avx2(std::size_t K, std::uint64_t const* wide, std::uint32_t const* narrow,
                                        std::size_t count, std::uint64_t* rank, std::uint8_t* repeats) {
  ranks_for(K, wide, narrow, count, rank, repeats);
}
[[gnu::target("avx512f,avx512bw,avx512vl,avx512dq")]] void ranks_avx512(std::size_t K, std::uint64_t const* wide,
                                                                        std::uint32_t const* narrow, std::size_t count,
                                                                        std::uint64_t* rank, std::uint8_t* repeats) {
  ranks_for(K, wide, narrow, count, rank, repeats);
}
#endif

} // namespace

void exact_block_ranks(std::size_t K, std::uint64_t const* wide, std::size_t count, std::uint64_t* rank,
                       std::uint8_t* repeats) {
  ranks_for(K, wide, nullptr, count, rank, repeats);
}

std::vector<RankKernel> runnable_rank_kernels() {
  std::vector<RankKernel> kernels = {ranks_baseline};
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) kernels.push_back(ranks_avx2);
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
      __builtin_cpu_supports("avx512dq"))
    kernels.push_back(ranks_avx512);
#endif
  return kernels;
}

RankKernel widest_rank_kernel() { return runnable_rank_kernels().back(); }

char const* vector_unit_name() {
  static char const* const names[] = {"SSE2", "AVX2", "AVX-512"};
  return names[runnable_rank_kernels().size() - 1];
}

} // namespace orvane
