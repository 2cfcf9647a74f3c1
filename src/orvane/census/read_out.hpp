// What a census's record says: F, the next length, the first cutoffs, and
// the first ends (and counts) of every pattern in lexicographic order.
#pragma once

#include "census_record.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace orvane {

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
