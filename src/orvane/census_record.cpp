// The census record and its merge. Merging is a minimum per pattern, so it
// is exact, associative and commutative, and costs the sum of k! over the
// lengths recorded.
#include "census_record.hpp"

#include <algorithm>

namespace orvane {

// Numbers each strict pattern of k ranks from 0 to k! - 1 and keeps the smallest block end
// recorded for it, 0 meaning none. A length holds its ends in a dense vector or, above
// dense_pattern_limit patterns, in a sparse map; an empty vector marks the sparse case. Records
// start in empty_record, combine in merge_records, and pass through flat words and back.
// Factorials fit 64 bits only up to 20!.
std::uint64_t factorial(std::uint64_t k) {
  std::uint64_t product = 1;
  for (std::uint64_t i = 2; i <= k; ++i) product *= i;
  return product;
}

// Sums a_j * j!, where a_j counts the later ranks below the one j places from the end. For [2, 0,
// 1], a_1 = 0 and a_2 = 2 give 0 * 1 + 2 * 2 = 4, its lexicographic position.
std::uint64_t pattern_number(std::vector<std::uint64_t> const& ranks) {
  std::size_t const k = ranks.size();
  std::uint64_t number = 0;
  std::uint64_t weight = 1;
  for (std::size_t j = 1; j < k; ++j) {
    weight *= j;
    std::size_t const at = k - 1 - j;
    std::uint64_t below_after = 0;
    for (std::size_t t = at + 1; t < k; ++t) below_after += ranks[t] < ranks[at];
    number += below_after * weight;
  }
  return number;
}

std::vector<std::uint64_t> pattern_of_number(std::uint64_t number, std::uint64_t k) {
  // Positions in ascending order of their values, built from the end: the
  // position k - 1 - j has a_j of the later values below it.
  std::vector<std::uint64_t> ascending;
  if (k == 0) return {};
  ascending.push_back(k - 1);
  for (std::uint64_t j = 1; j < k; ++j) {
    // Recovers a_j. Number 4 with k = 3 gives digits 0 and 2, so ascending grows from {2} to {1,
    // 2} to {1, 2, 0}: ranks [2, 0, 1].
    std::uint64_t const digit = (number / factorial(j)) % (j + 1);
    ascending.insert(ascending.begin() + static_cast<std::ptrdiff_t>(digit), k - 1 - j);
  }
  std::vector<std::uint64_t> ranks(k);
  for (std::uint64_t r = 0; r < k; ++r) ranks[ascending[r]] = r;
  return ranks;
}

CensusRecord empty_record(std::uint64_t first, std::uint64_t last, std::uint64_t K) {
  CensusRecord record{first, last, {}};
  for (std::uint64_t k = 1; k <= K; ++k) {
    LengthRecord length{k, factorial(k), 0, {}, {}};
    if (length.total <= dense_pattern_limit) length.first_end.assign(length.total, 0);
    record.lengths.push_back(std::move(length));
  }
  return record;
}

std::uint64_t first_end_of(LengthRecord const& length, std::uint64_t number) {
  if (!length.first_end.empty()) return length.first_end[number];
  auto const found = length.sparse.find(number);
  return found == length.sparse.end() ? 0 : found->second;
}

std::uint64_t last_first_end(LengthRecord const& length) {
  std::uint64_t last = 0;
  for (std::uint64_t end : length.first_end) last = std::max(last, end);
  for (auto const& [number, end] : length.sparse) last = std::max(last, end);
  return last;
}

CensusRecord merge_records(CensusRecord const& earlier, CensusRecord const& later) {
  CensusRecord merged = earlier;
  merged.first = std::min(earlier.first, later.first);
  merged.last = std::max(earlier.last, later.last);
  for (std::size_t i = 0; i < merged.lengths.size() && i < later.lengths.size(); ++i) {
    LengthRecord& into = merged.lengths[i];
    LengthRecord const& from = later.lengths[i];
    for (std::size_t r = 0; r < into.first_end.size(); ++r) {
      std::uint64_t const other = from.first_end[r];
      if (other == 0) continue;
      std::uint64_t& end = into.first_end[r];
      // Counted before the next line overwrites the 0 that marks a new pattern.
      into.seen += end == 0;
      end = end == 0 ? other : std::min(end, other);
    }
    for (auto const& [number, other] : from.sparse) {
      auto [at, is_new] = into.sparse.try_emplace(number, other);
      into.seen += is_new;
      if (!is_new) at->second = std::min(at->second, other);
    }
  }
  // A length missing from either record is dropped, since its minimum would not cover both ranges.
  merged.lengths.resize(std::min(merged.lengths.size(), later.lengths.size()));
  return merged;
}

// After the three header words, each length gives seen and then its (number, end) pairs. The
// reader takes seen as the pair count, so the two must agree.
std::vector<std::uint64_t> record_to_words(CensusRecord const& record) {
  std::vector<std::uint64_t> words = {record.first, record.last, record.lengths.size()};
  for (LengthRecord const& length : record.lengths) {
    words.push_back(length.seen);
    for (std::uint64_t r = 0; r < length.first_end.size(); ++r)
      if (length.first_end[r] != 0) words.insert(words.end(), {r, length.first_end[r]});
    for (auto const& [number, end] : length.sparse) words.insert(words.end(), {number, end});
  }
  return words;
}

std::optional<CensusRecord> words_to_record(std::span<std::uint64_t const> words) {
  // Checked before empty_record, whose factorials would overflow from 21! on.
  if (words.size() < 3 || words[2] > 20) return std::nullopt;
  CensusRecord record = empty_record(words[0], words[1], words[2]);
  std::size_t at = 3;
  for (LengthRecord& length : record.lengths) {
    // Once seen is at most 20!, doubling it cannot wrap, so the size test holds.
    if (at >= words.size() || words[at] > length.total || words.size() - at - 1 < 2 * words[at]) return std::nullopt;
    std::uint64_t const seen = words[at++];
    for (std::uint64_t i = 0; i < seen; ++i, at += 2) {
      std::uint64_t const number = words[at], end = words[at + 1];
      // The range test must precede first_end_of, which indexes the dense vector unchecked.
      // Refusing repeats keeps seen equal to the entries stored.
      if (number >= length.total || end == 0 || first_end_of(length, number) != 0) return std::nullopt;
      if (!length.first_end.empty())
        length.first_end[number] = end;
      else
        length.sparse.emplace(number, end);
    }
    length.seen = seen;
  }
  if (at != words.size()) return std::nullopt;
  return record;
}

} // namespace orvane
