// Codes of consecutive blocks: a number in 0..k!-1 that tells the block's
// order apart from the other k! - 1, found by sorting each block's values
// in a sorting network, many blocks at once in vector registers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace quorvel {

// Set in a block's code when two of its values are equal.
inline constexpr std::uint32_t block_has_tie = std::uint32_t{1} << 31;

// Values a block code can take in: a value is shifted left by 4 bits with
// its position in the low bits, so values must stay below 2^28.
inline constexpr std::uint32_t block_value_limit = std::uint32_t{1} << 28;

// For e in 0..count-1, codes[e] describes the block values[e .. e + k - 1]
// (1 <= k <= 10, values below block_value_limit). Sort the block: s_j is the
// position of the j-th smallest value. When no two values are equal, the
// code is the rank of s_0 .. s_(k-1) among the k! orders of the positions,
// the digit of s_j being how many positions not yet used lie below it, read
// in the factorial number system; when two are equal, block_has_tie.
using BlockCodeKernel = void (*)(std::size_t k, std::uint32_t const* values, std::size_t count, std::uint32_t* codes);

// The kernel for the widest vector unit this processor has.
BlockCodeKernel widest_block_code_kernel();

// Every kernel this processor can run, narrowest first.
std::vector<BlockCodeKernel> runnable_block_code_kernels();

// The comparators of Batcher's odd-even merge sort on n <= 16 inputs: each
// pair (a, b), a < b, puts the smaller of the two at a.
struct SortingNetwork {
  std::array<std::pair<std::uint8_t, std::uint8_t>, 80> comparators{};
  std::size_t size = 0;
};
SortingNetwork constexpr odd_even_merge_network(std::size_t n) {
  SortingNetwork network;
  for (std::size_t p = 1; p < n; p *= 2)
    for (std::size_t k = p; k >= 1; k /= 2)
      for (std::size_t j = k % p; j + k < n; j += 2 * k)
        for (std::size_t i = 0; i < k && i + j + k < n; ++i)
          if ((i + j) / (2 * p) == (i + j + k) / (2 * p))
            network.comparators[network.size++] = {static_cast<std::uint8_t>(i + j),
                                                   static_cast<std::uint8_t>(i + j + k)};
  return network;
}

} // namespace quorvel
