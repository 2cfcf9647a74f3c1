// Codes of consecutive blocks: the rank of each block's order among the k!
// permutations, computed for many blocks at once in vector registers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvel {

// Set in a block's code when its last value equals an earlier value of the block.
inline constexpr std::uint32_t last_value_repeats = std::uint32_t{1} << 31;

// For e in 0..count-1, codes[e] describes the block values[e .. e + k - 1]
// (1 <= k <= 10, values below 2^31): its low bits hold the Lehmer rank in
// 0..k!-1, for each position the number of later values below it read in the
// factorial number system, and last_value_repeats is set as described above.
// For a block without ties the rank numbers its strict pattern.
using BlockCodeKernel = void (*)(std::size_t k, std::uint32_t const* values, std::size_t count, std::uint32_t* codes);

// The kernel for the widest vector unit this processor has.
BlockCodeKernel widest_block_code_kernel();

// Every kernel this processor can run, narrowest first: the same code
// compiled for each vector width.
std::vector<BlockCodeKernel> runnable_block_code_kernels();

} // namespace quorvel
