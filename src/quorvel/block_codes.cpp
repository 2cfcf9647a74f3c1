// Lehmer ranks of consecutive blocks. Every pair of a block is compared
// afresh, so blocks are independent: with the inner loops unrolled the
// compiler runs consecutive blocks in the lanes of vector registers, and the
// same source is compiled for SSE2, AVX2 and AVX-512, chosen at run time so
// the build itself runs on any x86-64. Totients below 2^31 fit the signed
// 32-bit compare that vector units have.
//
// Ties are rare (about 3.5% of blocks of length 10 near 2e8), so the kernel
// does not look for them among all k (k - 1) / 2 pairs: it only flags a block
// whose last value repeats an earlier one, k - 1 comparisons, and the caller
// follows up the few flagged blocks.
//
// Cost: k (k - 1) / 2 + k - 1 comparisons per block, divided among the lanes.
#include "block_codes.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace quorvel {
namespace {

template <std::size_t k>
[[gnu::always_inline]] inline void codes_of_length(std::uint32_t const* values, std::size_t count,
                                                   std::uint32_t* codes) {
  for (std::size_t e = 0; e < count; ++e) {
    std::int32_t v[k];
#pragma GCC unroll 16
    for (std::size_t i = 0; i < k; ++i) v[i] = static_cast<std::int32_t>(values[e + i]);
    std::uint32_t rank = 0;
#pragma GCC unroll 16
    for (std::size_t i = 0; i + 1 < k; ++i) {
      std::uint32_t below = 0;
#pragma GCC unroll 16
      for (std::size_t j = i + 1; j < k; ++j) below += v[j] < v[i];
      rank = rank * static_cast<std::uint32_t>(k - i) + below;
    }
    std::uint32_t repeats = 0;
#pragma GCC unroll 16
    for (std::size_t i = 0; i + 1 < k; ++i) repeats |= v[i] == v[k - 1];
    codes[e] = rank | (repeats << 31);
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

// With AVX-512 a compare yields a mask, and a masked add counts with it in
// one instruction, where the compiler's own vectorisation spends three.
template <std::size_t k>
[[gnu::target("avx512f")]] void codes_avx512_of_length(std::uint32_t const* values, std::size_t count,
                                                       std::uint32_t* codes) {
  __m512i const one = _mm512_set1_epi32(1);
  __m512i const repeat_bit = _mm512_set1_epi32(static_cast<int>(last_value_repeats));
  std::size_t e = 0;
  for (; e + 16 <= count; e += 16) {
    __m512i v[k];
#pragma GCC unroll 16
    for (std::size_t i = 0; i < k; ++i) v[i] = _mm512_loadu_si512(values + e + i);
    __m512i rank = _mm512_setzero_si512();
#pragma GCC unroll 16
    for (std::size_t i = 0; i + 1 < k; ++i) {
      __m512i below = _mm512_setzero_si512();
#pragma GCC unroll 16
      for (std::size_t j = i + 1; j < k; ++j)
        below = _mm512_mask_add_epi32(below, _mm512_cmplt_epu32_mask(v[j], v[i]), below, one);
      rank = _mm512_add_epi32(_mm512_mullo_epi32(rank, _mm512_set1_epi32(static_cast<int>(k - i))), below);
    }
    __mmask16 repeats = 0;
#pragma GCC unroll 16
    for (std::size_t i = 0; i + 1 < k; ++i) repeats |= _mm512_cmpeq_epu32_mask(v[i], v[k - 1]);
    _mm512_storeu_si512(codes + e, _mm512_mask_or_epi32(rank, repeats, rank, repeat_bit));
  }
  codes_of_length<k>(values + e, count - e, codes + e);
}

[[gnu::target("avx512f")]] void codes_avx512(std::size_t k, std::uint32_t const* values, std::size_t count,
                                             std::uint32_t* codes) {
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

bool has_avx512() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
}
#endif

} // namespace

std::vector<BlockCodeKernel> runnable_block_code_kernels() {
  std::vector<BlockCodeKernel> kernels = {codes_baseline};
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) kernels.push_back(codes_avx2);
  if (has_avx512()) kernels.push_back(codes_avx512);
#endif
  return kernels;
}

BlockCodeKernel widest_block_code_kernel() { return runnable_block_code_kernels().back(); }

} // namespace quorvel
