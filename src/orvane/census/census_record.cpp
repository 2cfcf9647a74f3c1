// The census record and its merge. Merging is a minimum per pattern (and a
// sum of its counts), so it is exact, associative and commutative, and costs
// the sum of k! over the lengths recorded.
#include "census_record.hpp"

#include <algorithm>

namespace orvane {

// Fits 64 bits up to k = 20; 21! would wrap. Zero and one both give the empty product, 1.
std::uint64_t factorial(std::uint64_t k) {
  std::uint64_t product = 1;
  for (std::uint64_t i = 2; i <= k; ++i) product *= i;
  return product;
}

// Reads the pattern from its end: the value j places before the last contributes j! times the
// number of later values below it. For ranks 2, 0, 1 the digits are a_1 = 0 and a_2 = 2, so the
// number is 0 * 1 + 2 * 2 = 4. As digit j depends only on the last j + 1 values, number mod s! is
// the number of the last s values' pattern.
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
    std::uint64_t const digit = (number / factorial(j)) % (j + 1);
    // The list holds j positions and the digit is at most j, so the insertion stays in bounds and
    // leaves exactly a_j later positions below this one. Number 4 with k = 3 builds 2, then 1 2,
    // then 1 2 0, which gives back ranks 2, 0, 1.
    ascending.insert(ascending.begin() + static_cast<std::ptrdiff_t>(digit), k - 1 - j);
  }
  std::vector<std::uint64_t> ranks(k);
  for (std::uint64_t r = 0; r < k; ++r) ranks[ascending[r]] = r;
  return ranks;
}

// One word for every possible pattern, seen or not, and as many again for counts: K = 5 gives 1 +
// 2 + 6 + 24 + 120 = 153 words, or 306 with counts.
std::uint64_t record_words(std::uint64_t K, bool counts) {
  std::uint64_t words = 0;
  for (std::uint64_t k = 1; k <= K; ++k) words += factorial(k);
  return counts ? 2 * words : words;
}

std::uint64_t record_memory(std::uint64_t K, bool counts) { return 8 * record_words(K, counts); }

// A first end for each pattern, and an exact count when counting: record_memory(K, counts) bytes.
CensusRecord empty_record(std::uint64_t first, std::uint64_t last, std::uint64_t K, bool counts) {
  CensusRecord record{first, last, {}, counts};
  for (std::uint64_t k = 1; k <= K; ++k) {
    LengthRecord length{k, factorial(k), 0, {}, {}, {}, {}};
    // Short lengths get a flat array where 0 means not seen yet, so a real block end must be at
    // least 1. Longer lengths keep their arrays empty, and that emptiness is what sends the other
    // functions to the sparse maps.
    if (length.total <= dense_pattern_limit) {
      length.first_end.assign(length.total, 0);
      if (counts) length.exact_blocks.assign(length.total, 0);
    }
    record.lengths.push_back(std::move(length));
  }
  return record;
}

void add_exact_blocks(LengthRecord& length, std::uint64_t number, std::uint64_t c) {
  if (!length.exact_blocks.empty())
    length.exact_blocks[number] += c;
  else
    length.sparse_exact_blocks[number] += c;
}

std::vector<std::vector<std::uint64_t>> blocks_by_number(CensusRecord const& record, std::uint64_t through) {
  std::vector<std::vector<std::uint64_t>> blocks(static_cast<std::size_t>(through));
  for (std::uint64_t k = 1; k <= through; ++k) blocks[k - 1].assign(static_cast<std::size_t>(factorial(k)), 0);
  // Without counts the answer is all zeros. The test for zero also keeps back() off an empty
  // vector and through - 1 from wrapping.
  if (!record.counts || through == 0) return blocks;
  // Length `through` gathers its own counts and those of every longer
  // length; each shorter one then folds the one above it, one pass each.
  std::vector<std::uint64_t>& top = blocks.back();
  for (std::uint64_t s = through; s <= record.lengths.size(); ++s) {
    LengthRecord const& length = record.lengths[s - 1];
    // The remainder by through! drops the higher digits, leaving the number of the block's last
    // `through` values.
    for (std::uint64_t r = 0; r < length.exact_blocks.size(); ++r) top[r % top.size()] += length.exact_blocks[r];
    for (auto const& [number, c] : length.sparse_exact_blocks) top[number % top.size()] += c;
  }
  // Descending order matters: the length above already holds its own counts and those of all
  // longer ones when it is folded. A block counted under number 4 of length 3 goes to 4 mod 2 = 0
  // of length 2, then to 0 of length 1.
  for (std::uint64_t k = through - 1; k >= 1; --k) {
    std::vector<std::uint64_t>& into = blocks[k - 1];
    std::vector<std::uint64_t> const& above = blocks[k];
    for (std::uint64_t r = 0; r < above.size(); ++r) into[r % into.size()] += above[r];
    LengthRecord const& length = record.lengths[k - 1];
    for (std::uint64_t r = 0; r < length.exact_blocks.size(); ++r) into[r] += length.exact_blocks[r];
    for (auto const& [number, c] : length.sparse_exact_blocks) into[number] += c;
  }
  return blocks;
}

std::uint64_t first_end_of(LengthRecord const& length, std::uint64_t number) {
  if (!length.first_end.empty()) return length.first_end[number];
  auto const found = length.sparse.find(number);
  return found == length.sparse.end() ? 0 : found->second;
}

// Once every pattern of the length has been seen, this is the end at which the last of them first
// appeared; with none seen it is 0.
std::uint64_t last_first_end(LengthRecord const& length) {
  std::uint64_t last = 0;
  for (std::uint64_t end : length.first_end) last = std::max(last, end);
  for (auto const& [number, end] : length.sparse) last = std::max(last, end);
  return last;
}

void merge_into(CensusRecord& into, CensusRecord const& later) {
  // An empty record spanning first..first - 1 is a neutral start: 1..0 merged with 1..100 gives
  // 1..100.
  into.first = std::min(into.first, later.first);
  into.last = std::max(into.last, later.last);
  // A length survives only if both records hold it, since otherwise its first ends and counts
  // would cover just part of the merged range.
  into.lengths.resize(std::min(into.lengths.size(), later.lengths.size()));
  for (std::size_t i = 0; i < into.lengths.size(); ++i) {
    LengthRecord& to = into.lengths[i];
    LengthRecord const& from = later.lengths[i];
    for (std::size_t r = 0; r < to.first_end.size(); ++r) {
      std::uint64_t const other = from.first_end[r];
      // Zero marks an unseen pattern, so it must not take part in the minimum.
      if (other == 0) continue;
      std::uint64_t& end = to.first_end[r];
      // Must come before the assignment below, which erases the sign that the pattern was new.
      to.seen += end == 0;
      end = end == 0 ? other : std::min(end, other);
    }
    for (auto const& [number, other] : from.sparse) {
      auto [at, is_new] = to.sparse.try_emplace(number, other);
      to.seen += is_new;
      if (!is_new) at->second = std::min(at->second, other);
    }
    // The double bound leaves the counts alone when either record has no dense ones.
    for (std::size_t r = 0; r < to.exact_blocks.size() && r < from.exact_blocks.size(); ++r)
      to.exact_blocks[r] += from.exact_blocks[r];
    for (auto const& [number, c] : from.sparse_exact_blocks) to.sparse_exact_blocks[number] += c;
  }
}

std::vector<std::uint64_t> record_to_words(CensusRecord const& record) {
  std::vector<std::uint64_t> words = {record.first, record.last, record.lengths.size(), record.counts ? 1u : 0u};
  for (LengthRecord const& length : record.lengths) {
    // The reader takes this as the number of pairs that follow, so it must equal the number of
    // patterns with a first end.
    words.push_back(length.seen);
    for (std::uint64_t r = 0; r < length.first_end.size(); ++r)
      if (length.first_end[r] != 0) words.insert(words.end(), {r, length.first_end[r]});
    for (auto const& [number, end] : length.sparse) words.insert(words.end(), {number, end});
    if (!record.counts) continue;
    std::size_t const at = words.size();
    // Holds the place of the pair count, filled in once the pairs are written: six words after it
    // make three pairs.
    words.push_back(0);
    for (std::uint64_t r = 0; r < length.exact_blocks.size(); ++r)
      if (length.exact_blocks[r] != 0) words.insert(words.end(), {r, length.exact_blocks[r]});
    for (auto const& [number, c] : length.sparse_exact_blocks)
      if (c != 0) words.insert(words.end(), {number, c});
    words[at] = (words.size() - at - 1) / 2;
  }
  return words;
}

std::optional<CensusRecord> words_to_record(std::span<std::uint64_t const> words) {
  // The header is first, last, number of lengths and the counts flag. Lengths stop at 20, the
  // largest whose factorial fits 64 bits.
  if (words.size() < 4 || words[2] > 20 || words[3] > 1) return std::nullopt;
  CensusRecord record = empty_record(words[0], words[1], words[2], words[3] == 1);
  std::size_t at = 4;
  // A count of (number, value) pairs that the words still hold.
  auto pairs_follow = [&](LengthRecord const& length) {
    // The test against total comes before the doubling, which then cannot wrap: twice 20! is still
    // below 2^64.
    return at < words.size() && words[at] <= length.total && words.size() - at - 1 >= 2 * words[at];
  };
  for (LengthRecord& length : record.lengths) {
    if (!pairs_follow(length)) return std::nullopt;
    std::uint64_t const seen = words[at++];
    for (std::uint64_t i = 0; i < seen; ++i, at += 2) {
      std::uint64_t const number = words[at], end = words[at + 1];
      // Refusing repeated numbers and zero ends makes the stored pair count equal the number of
      // distinct patterns seen, which is what `seen` must mean.
      if (number >= length.total || end == 0 || first_end_of(length, number) != 0) return std::nullopt;
      if (!length.first_end.empty())
        length.first_end[number] = end;
      else
        length.sparse.emplace(number, end);
    }
    length.seen = seen;
    if (!record.counts) continue;
    if (!pairs_follow(length)) return std::nullopt;
    std::uint64_t const counted = words[at++];
    for (std::uint64_t i = 0; i < counted; ++i, at += 2) {
      std::uint64_t const number = words[at], c = words[at + 1];
      if (number >= length.total || c == 0) return std::nullopt;
      bool const repeated =
          length.exact_blocks.empty() ? length.sparse_exact_blocks.contains(number) : length.exact_blocks[number] != 0;
      if (repeated) return std::nullopt;
      add_exact_blocks(length, number, c);
    }
  }
  // Leftover words mean the input does not match its own counts, so the whole record is refused.
  if (at != words.size()) return std::nullopt;
  return record;
}

} // namespace orvane
