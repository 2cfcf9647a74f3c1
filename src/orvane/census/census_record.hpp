// The record of a census: for each length swept, the end of the first block
// with each pattern. Records of adjacent ranges merge into the record of
// both, so a census can be cut into chunks, counted apart and put together.
#pragma once

#include <orvane/census.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace orvane {

// Patterns of length k are numbered from the block's end: a_j, for
// j = 1..k-1, is the number of the values after position e - j (up to the
// end e) that are below the value there, and the pattern's number is
// sum a_j j!, in 0..k!-1. The number of a block's last k values is its
// number of length k + 1 modulo k!.
std::uint64_t pattern_number(std::vector<std::uint64_t> const& ranks);
std::vector<std::uint64_t> pattern_of_number(std::uint64_t number, std::uint64_t k);

std::uint64_t factorial(std::uint64_t k);

// The words of a record of lengths 1..K (K <= 10, every length dense): a
// first end for each pattern, and an exact count when counting; and its bytes.
std::uint64_t record_words(std::uint64_t K, bool counts);
std::uint64_t record_memory(std::uint64_t K, bool counts);

// An empty record of lengths 1..K for the ends first..last, with counts or
// without.
CensusRecord empty_record(std::uint64_t first, std::uint64_t last, std::uint64_t K, bool counts = false);

// Adds c blocks of exact strict length to pattern number r of a length.
void add_exact_blocks(LengthRecord& length, std::uint64_t number, std::uint64_t c);

// The blocks with each pattern of every length k = 1..through (through <= K),
// by number, as blocks[k - 1]: a block strict to length s >= k has, as its
// last k values, pattern number (its number of length s) mod k!, so the
// counts of length k are its exact counts plus those of length k + 1
// folded modulo k!. All zero in a record that does not count.
std::vector<std::vector<std::uint64_t>> blocks_by_number(CensusRecord const& record, std::uint64_t through);

// The first end of pattern number r of a length, or 0.
std::uint64_t first_end_of(LengthRecord const& length, std::uint64_t number);

// The largest first end of a length: its first cutoff when it is complete.
std::uint64_t last_first_end(LengthRecord const& length);

// Makes into the record of a..c from those of a..b (into) and b+1..c, or of
// the two in the other order, lengths 1..K in both: each pattern keeps the
// smaller first end, and counts add up.
void merge_into(CensusRecord& into, CensusRecord const& later);

// The record as 64-bit words, to send to another process or to store:
// first, last, K, whether it counts (0 or 1), then for each length its
// number of pattern entries and (number, first end) for each pattern seen,
// and in a record that counts the number of nonzero exact counts and
// (number, count) for each. words_to_record reads that
// back, or nothing when the words are not such a record.
std::vector<std::uint64_t> record_to_words(CensusRecord const& record);
std::optional<CensusRecord> words_to_record(std::span<std::uint64_t const> words);

} // namespace orvane
