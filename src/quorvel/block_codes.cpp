// Block codes by sorting. Each value of a block becomes a key, the value
// shifted left by 4 bits with its position in the block below, and the keys
// go through Batcher's odd-even merge network: a fixed sequence of
// compare-exchanges, each one min and one max. In sorted order, two equal
// values are neighbours, so a block has a tie exactly when two neighbouring
// keys differ only in their position bits. The positions read off in sorted
// order, s_0 .. s_(k-1), are the block's order, and are numbered in the
// factorial number system: the digit of s_j is the number of positions below
// s_j that no earlier s_i took.
//
// Blocks are independent, so consecutive blocks run in the lanes of vector
// registers: one source compiled for SSE2 and AVX2 by the compiler's
// vectoriser, and one written for AVX-512 with its popcount instruction,
// chosen at run time so the build itself runs on any x86-64.
//
// Cost per block: k loads, the network's compare-exchanges (19 at k = 8, 31
// at k = 10), k - 1 tie tests and k - 1 digits (a popcount each with
// AVX-512, up to k - 1 compares each without), divided among the lanes.
#include "block_codes.hpp"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace quorvel {
namespace {

template <std::size_t k> inline constexpr SortingNetwork network = odd_even_merge_network(k);

template <std::size_t k>
[[gnu::always_inline]] inline void codes_of_length(std::uint32_t const* values, std::size_t count,
                                                   std::uint32_t* codes) {
  for (std::size_t e = 0; e < count; ++e) {
    std::uint32_t key[k];
#pragma GCC unroll 16
    for (std::size_t i = 0; i < k; ++i) key[i] = values[e + i] << 4 | static_cast<std::uint32_t>(i);
#pragma GCC unroll 80
    for (std::size_t c = 0; c < network<k>.size; ++c) {
      auto const [a, b] = network<k>.comparators[c];
      std::uint32_t const low = std::min(key[a], key[b]);
      std::uint32_t const high = std::max(key[a], key[b]);
      key[a] = low;
      key[b] = high;
    }
    std::uint32_t tie = 0;
#pragma GCC unroll 16
    for (std::size_t j = 0; j + 1 < k; ++j) tie |= (key[j] ^ key[j + 1]) < 16;
    // The digit of s_j, the positions below it not taken before j, is the
    // number of later s_t below it: compares rather than a popcount, since
    // SSE2 and AVX2 have no vector popcount and no shift by lane.
    std::uint32_t code = 0;
#pragma GCC unroll 16
    for (std::size_t j = 0; j + 1 < k; ++j) {
      std::uint32_t digit = 0;
#pragma GCC unroll 16
      for (std::size_t t = j + 1; t < k; ++t) digit += (key[t] & 15) < (key[j] & 15);
      code = code * static_cast<std::uint32_t>(k - j) + digit;
    }
    codes[e] = tie ? block_has_tie : code;
  }
}

[[gnu::always_inline]] inline void codes_any_length(std::size_t k, std::uint32_t const* values, std::size_t count,
                                                    std::uint32_t* codes) {
  switch (k) {
  case 1: return codes_of_length<1>(values, count, codes);
  case 2: return codes_of_length<2>(values, count, codes);
  case 3: return codes_of_length<3>(values, count, codes);
  case 4: return codes_of_length<4>(values, count, codes);
  case 5: return codes_of_length<5>(values, count, codes);
  case 6: return codes_of_length<6>(values, count, codes);
  case 7: return codes_of_length<7>(values, count, codes);
  case 8: return codes_of_length<8>(values, count, codes);
  case 9: return codes_of_length<9>(values, count, codes);
  default: return codes_of_length<10>(values, count, codes);
  }
}

void codes_baseline(std::size_t k, std::uint32_t const* values, std::size_t count, std::uint32_t* codes) {
  codes_any_length(k, values, count, codes);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void codes_avx2(std::size_t k, std::uint32_t const* values, std::size_t count,
                                        std::uint32_t* codes) {
  codes_any_length(k, values, count, codes);
}

// GCC 12's unmasked AVX-512 intrinsics pass an undefined vector as the
// masked-off source, and it warns of that inside its own header.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Sixteen blocks a step. Written out, since the compiler does not turn the
// popcount of the digits into the vector instruction.
template <std::size_t k>
[[gnu::target("avx512f,avx512vpopcntdq")]] void codes_avx512_of_length(std::uint32_t const* values, std::size_t count,
                                                                       std::uint32_t* codes) {
  __m512i const fifteen = _mm512_set1_epi32(15);
  __m512i const sixteen = _mm512_set1_epi32(16);
  __m512i const one = _mm512_set1_epi32(1);
  __m512i const tie_code = _mm512_set1_epi32(static_cast<int>(block_has_tie));
  std::size_t e = 0;
  for (; e + 16 <= count; e += 16) {
    __m512i key[k];
#pragma GCC unroll 16
    for (std::size_t i = 0; i < k; ++i)
      key[i] = _mm512_or_si512(_mm512_slli_epi32(_mm512_loadu_si512(values + e + i), 4),
                               _mm512_set1_epi32(static_cast<int>(i)));
#pragma GCC unroll 80
    for (std::size_t c = 0; c < network<k>.size; ++c) {
      auto const [a, b] = network<k>.comparators[c];
      __m512i const low = _mm512_min_epu32(key[a], key[b]);
      key[b] = _mm512_max_epu32(key[a], key[b]);
      key[a] = low;
    }
    __mmask16 tie = 0;
#pragma GCC unroll 16
    for (std::size_t j = 0; j + 1 < k; ++j)
      tie |= _mm512_cmplt_epu32_mask(_mm512_xor_si512(key[j], key[j + 1]), sixteen);
    __m512i code = _mm512_setzero_si512();
    __m512i taken = _mm512_setzero_si512();
#pragma GCC unroll 16
    for (std::size_t j = 0; j + 1 < k; ++j) {
      __m512i const s = _mm512_and_si512(key[j], fifteen);
      __m512i const bit = _mm512_sllv_epi32(one, s);
      __m512i const below = _mm512_popcnt_epi32(_mm512_and_si512(taken, _mm512_sub_epi32(bit, one)));
      code = _mm512_add_epi32(_mm512_mullo_epi32(code, _mm512_set1_epi32(static_cast<int>(k - j))),
                              _mm512_sub_epi32(s, below));
      taken = _mm512_or_si512(taken, bit);
    }
    _mm512_storeu_si512(codes + e, _mm512_mask_mov_epi32(code, tie, tie_code));
  }
  codes_of_length<k>(values + e, count - e, codes + e);
}

[[gnu::target("avx512f,avx512vpopcntdq")]] void codes_avx512(std::size_t k, std::uint32_t const* values,
                                                             std::size_t count, std::uint32_t* codes) {
  switch (k) {
  case 1: return codes_avx512_of_length<1>(values, count, codes);
  case 2: return codes_avx512_of_length<2>(values, count, codes);
  case 3: return codes_avx512_of_length<3>(values, count, codes);
  case 4: return codes_avx512_of_length<4>(values, count, codes);
  case 5: return codes_avx512_of_length<5>(values, count, codes);
  case 6: return codes_avx512_of_length<6>(values, count, codes);
  case 7: return codes_avx512_of_length<7>(values, count, codes);
  case 8: return codes_avx512_of_length<8>(values, count, codes);
  case 9: return codes_avx512_of_length<9>(values, count, codes);
  default: return codes_avx512_of_length<10>(values, count, codes);
  }
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

} // namespace

std::vector<BlockCodeKernel> runnable_block_code_kernels() {
  std::vector<BlockCodeKernel> kernels = {codes_baseline};
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) kernels.push_back(codes_avx2);
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vpopcntdq")) kernels.push_back(codes_avx512);
#endif
  return kernels;
}

BlockCodeKernel widest_block_code_kernel() { return runnable_block_code_kernels().back(); }

} // namespace quorvel
