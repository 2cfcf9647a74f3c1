// What a census's record says: F, the next length, the first cutoffs, and
// the first ends (and counts) of every pattern in lexicographic order.
#pragma once

#include "census_record.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace orvane {

struct FCensusResult {
  // F(n): the largest k such that all k! strict patterns of length k occur
  // among the blocks of length k that end at or before n.
  std::uint64_t f = 0;
  // When length f + 1 was swept to n without completing: how many of its
  // strict patterns occurred, and (f + 1)!. Otherwise 0 and nothing.
  std::uint64_t next_seen = 0;
  std::optional<std::uint64_t> next_total;
  friend bool operator==(FCensusResult const&, FCensusResult const&) = default;
};

// The census with what it found on the way, over the blocks that end at
// from..n (a block of length k counts when max(from, k) <= e <= n).
struct Census {
  FCensusResult result;
  // cutoffs[k - 1]: the end of the block at which the last of the k!
  // patterns of length k first occurred, for k = 1..f.
  std::vector<std::uint64_t> cutoffs;
  // For each length swept, 1..f and then f + 1 when it was swept:
  // first_ends[k - 1][i] is the end of the first block with the i-th pattern
  // of length k in lexicographic order of its ranks, or 0 when none has it.
  // And then each longer length asked for, through CensusTask::lengths.
  std::vector<std::vector<std::uint64_t>> first_ends;
  // When the blocks were counted, for each length of first_ends: how many
  // strict blocks have each pattern (in the same order), and how many blocks
  // of that length have a tie.
  std::vector<std::vector<std::uint64_t>> blocks;
  std::vector<std::uint64_t> tie_blocks;
  friend bool operator==(Census const&, Census const&) = default;
};

// Whether length k has at least k! blocks among those that end at from..n.
bool within_counting_bound(std::uint64_t k, std::uint64_t from, std::uint64_t n);

// What the record of the blocks ending at from..n says: the lengths are
// tried 1, 2, ... as long as the counting bound admits them, and then every
// length through `lengths` is read as well.
Census census_of_record(CensusRecord const& record, std::uint64_t from, std::uint64_t n, std::uint64_t lengths);

// Bytes census_of_record allocates for lengths 1..K: the first ends in
// order, and when counting the counts by number and in order.
std::uint64_t read_out_memory(std::uint64_t K, bool counts);

} // namespace orvane
