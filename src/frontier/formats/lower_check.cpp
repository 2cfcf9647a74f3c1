// The check of a file of lower ends: nothing is taken from the file but the
// orders and what they claim; each bound is derived again by lemma 8 and
// compared, the case and groups with the ones derived, the end exactly (as
// towers of tens). Cost: the bounds, a supply for each set of primes above k.
#include "lower_check.hpp"

#include "inputs.hpp"
#include "log_bound.hpp"
#include "longer_lower.hpp"
#include "lower_report.hpp"
#include "number_text.hpp"
#include "pattern_bound.hpp"
#include "pattern_text.hpp"

#include <optional>
#include <set>

namespace frontier {

namespace {

std::optional<std::uint64_t> small_count(JsonValue const* value) {
  std::optional<mpz_class> const n = whole_number(value, 12);
  if (!n || !n->fits_ulong_p()) return std::nullopt;
  return n->get_ui();
}

std::optional<std::vector<std::size_t>> positions_of(JsonValue const* value, std::size_t k) {
  auto const* array = value ? std::get_if<JsonValue::Array>(&value->value) : nullptr;
  if (!array) return std::nullopt;
  std::vector<std::size_t> positions;
  for (JsonValue const& item : *array) {
    std::optional<std::uint64_t> const x = small_count(&item);
    if (!x || *x < 1 || *x > k) return std::nullopt;
    positions.push_back(static_cast<std::size_t>(*x - 1));
  }
  return positions;
}

std::optional<std::vector<std::vector<std::uint32_t>>> rounds_of(JsonValue const* value) {
  auto const* array = value ? std::get_if<JsonValue::Array>(&value->value) : nullptr;
  if (!array || array->size() > 64) return std::nullopt;
  std::vector<std::vector<std::uint32_t>> rounds;
  for (JsonValue const& round : *array) {
    auto const* masks = std::get_if<JsonValue::Array>(&round.value);
    if (!masks) return std::nullopt;
    rounds.emplace_back();
    for (JsonValue const& mask : *masks) {
      std::optional<std::uint64_t> const m = small_count(&mask);
      if (!m || *m >= (std::uint64_t{1} << 32)) return std::nullopt;
      rounds.back().push_back(static_cast<std::uint32_t>(*m));
    }
  }
  return rounds;
}

std::optional<Tower> tower_of_text(JsonValue const* value) {
  auto const* text = value ? std::get_if<std::string>(&value->value) : nullptr;
  if (!text) return std::nullopt;
  auto read = read_tower_text(*text);
  if (auto* t = std::get_if<Tower>(&read)) return *t;
  return std::nullopt;
}

unsigned long least_prime_above(std::size_t k) {
  unsigned long p = k + 1;
  while (primes_through(p).back() != p) ++p;
  return p;
}

} // namespace

bool is_lower_table(JsonValue const& json) { return has_exactly(json, {"lengths"}); }

std::variant<LowerCheck, std::string> check_lower_table(JsonValue const& json, unsigned threads) {
  auto const* lengths = std::get_if<JsonValue::Array>(&json.member("lengths")->value);
  if (!lengths || lengths->empty()) return std::string("\"lengths\" is a list of lower ends");
  LowerCheck check;
  std::optional<LogSupply> supply;
  for (JsonValue const& entry : *lengths) {
    if (!has_exactly(entry, {"length", "ranks", "at_least", "residue", "modulus", "group", "reason", "candidates",
                             "round_groups"}))
      return std::string("each lower end has \"length\", \"ranks\", \"at_least\", \"residue\", \"modulus\", "
                         "\"group\", \"reason\", \"candidates\" and \"round_groups\"");
    std::optional<std::uint64_t> const k = small_count(entry.member("length"));
    if (!k || *k < longer_from || *k > longer_to)
      return "\"length\" is from " + std::to_string(longer_from) + " to " + std::to_string(longer_to);
    if (!check.lengths.empty() && *k <= check.lengths.back()) return std::string("the lengths are not increasing");
    std::optional<Ranks> const ranks = read_ranks(entry.member("ranks"), max_lower_length);
    if (!ranks || ranks->size() != *k) return "length " + std::to_string(*k) + ": \"ranks\" is not an order of it";
    std::string const name = pattern_text(*ranks);
    std::optional<Tower> const claimed = tower_of_text(entry.member("at_least"));
    if (!claimed) return name + ": \"at_least\" is not a number this reads";
    if (!supply || least_prime_above(supply->k) != least_prime_above(*k))
      supply = make_log_supply(*k, log_supply_to, threads);
    LogBound const bound = log_pattern_bound(*ranks, *supply, 0, true);
    Tower const proven = tower_of(bound);
    if (compare(proven, *claimed) < 0)
      return name + ": its lower end " + tower_text(*claimed) + " is not proven: lemma 8 gives " + tower_text(proven);
    if (small_count(entry.member("residue")) != bound.residue ||
        small_count(entry.member("modulus")) != case_modulus(*k) ||
        positions_of(entry.member("group"), *k) != bound.group)
      return name + ": its case or group is not the one lemma 8 gives (m ≡ " + std::to_string(bound.residue) + " mod " +
             std::to_string(case_modulus(*k)) + ")";
    if (rounds_of(entry.member("round_groups")) != bound.round_groups)
      return name + ": its rounds' groups are not the ones lemma 8 gives";
    check.lengths.push_back(*k);
    check.ends.push_back(*claimed);
  }
  return check;
}

} // namespace frontier
