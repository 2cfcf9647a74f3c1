// <orvane/frontier.hpp>: the frontier's library behind plain values. Each
// call checks its input, runs the proofs and searches of the library on the
// frontier's thread (frontier_thread.cpp) and converts what they give. The
// command line is another caller of the same proofs and file formats.
//
// Memory: the list of primes up to 10^6 (78498 of them, 314 KB, made once)
// and what each proof or search allocates.
#include <orvane/frontier.hpp>

#include "bounds_table.hpp"
#include "bracket_check.hpp"
#include "bracket_report.hpp"
#include "cutoff_proof.hpp"
#include "cutoff_report.hpp"
#include "frontier_thread.hpp"
#include "inputs.hpp"
#include "json_value.hpp"
#include "known_cutoffs.hpp"
#include "length_runs.hpp"
#include "number_text.hpp"
#include "pattern_text.hpp"
#include "primes.hpp"
#include "sieve_upper.hpp"
#include "witness_search.hpp"

#include <algorithm>

namespace orvane::frontier {
namespace {

using ::frontier::Job;
using ::frontier::run_on_frontier_thread;
using ::frontier::Witness;

std::vector<std::uint32_t> const& primes() {
  static std::vector<std::uint32_t> const list = ::frontier::primes_up_to(1000000);
  return list;
}

void require_length(std::size_t k) {
  if (k < 2 || k > longest_pattern)
    throw std::invalid_argument("the length must be 2 to " + std::to_string(longest_pattern) + ", not " +
                                std::to_string(k));
}

void require_pattern(Ranks const& ranks) {
  require_length(ranks.size());
  std::vector<bool> seen(ranks.size(), false);
  for (unsigned rank : ranks) {
    if (rank >= ranks.size() || seen[rank])
      throw std::invalid_argument("invalid pattern " + ::frontier::pattern_text(ranks) +
                                  ": the ranks must be 0 to its length less one, each once");
    seen[rank] = true;
  }
}

void require_nodes(std::uint64_t nodes) {
  if (nodes == 0) throw std::invalid_argument("the node limit must be at least 1");
}

template <typename T> T unwrap(std::variant<T, std::string> value) {
  if (auto* why = std::get_if<std::string>(&value)) throw std::invalid_argument(*why);
  return std::get<T>(std::move(value));
}

Bound bound_of(Ranks const& ranks, ::frontier::PatternBound const& b) {
  return Bound{ranks, b.below, b.reason, b.exact, b.nodes};
}

Block block_of(Witness const& w) {
  Block block{w.ranks, w.end, {}};
  for (auto const& m : w.members) block.members.push_back(Member{m.value, m.factors, m.phi, m.sieved_to});
  return block;
}

Witness witness_of(Block const& b) {
  Witness w{b.ranks, b.end, {}};
  for (auto const& m : b.members) {
    ::frontier::FactoredMember member{m.value, m.factors, m.phi};
    member.sieved_to = m.sieved_to;
    if (m.sieved_to != 0) member.rest = ::frontier::sieved_rest(member);
    w.members.push_back(std::move(member));
  }
  return w;
}

// The witness search of one pattern, stopping when the job is asked to.
::frontier::SearchResult search(Ranks const& ranks, double seconds, std::optional<mpz_class> const& below, Job& job,
                                bool count_time) {
  ::frontier::SearchLimits limits;
  limits.seconds = seconds;
  limits.below = below;
  limits.threads = job.threads;
  limits.stop = &job.stop;
  if (count_time) job.total = static_cast<std::uint64_t>(seconds * 1000);
  auto watch = [&](::frontier::SearchProgress const&, mpz_class const&, double left) {
    if (count_time) job.done = static_cast<std::uint64_t>(std::max(0.0, seconds - left) * 1000);
  };
  return ::frontier::search_witness(ranks, primes(), limits, watch);
}

void require_seconds(double seconds) {
  if (!(seconds >= 0) || seconds > 1e9) throw std::invalid_argument("the seconds must be 0 to 10^9");
}

// What a proof or a check of a cutoff concludes.
Cutoff cutoff_of(::frontier::CutoffCertificate const& c, std::string certificate) {
  return Cutoff{c.length, c.cutoff, c.cutoff ? *c.cutoff : c.at_least, c.cutoff ? c.cutoff : c.at_most,
                std::move(certificate)};
}

// What the caller sees of a reading on the frontier's thread: its items
// counted in the job's progress, and the job's stop.
::frontier::ReadWatch watch_of(Job& job) { return {&job.stop, &job.done, &job.total}; }

std::map<Ranks, Witness> known_of(std::string const& known, Job& job) {
  if (known.empty()) return {};
  return unwrap(::frontier::least_witnesses(known, watch_of(job), job.threads));
}

// The bounds of every pattern of length k, each counted in the job's progress as it lands.
::frontier::BoundsTable bounds_of_length(std::size_t k, std::uint64_t nodes, Job& job) {
  std::vector<Ranks> patterns = ::frontier::patterns_of_length(k);
  job.total = patterns.size();
  job.done = 0;
  return ::frontier::bounds_table(
      {.patterns = std::move(patterns), .node_limit = nodes}, primes(),
      {.threads = job.threads,
       .found = [&job](std::size_t, ::frontier::BoundsTable const&) { job.done.fetch_add(1); },
       .stop = &job.stop});
}

} // namespace

Bound bound(Ranks const& ranks, std::uint64_t nodes, Control const& control) {
  require_pattern(ranks);
  require_nodes(nodes);
  Bound result;
  run_on_frontier_thread(control, [&](Job& job) {
    job.total = 1;
    result = bound_of(ranks, ::frontier::pattern_bound(ranks, primes(), nodes, std::nullopt, &job.stop));
    job.done = 1;
  });
  return result;
}

std::vector<Bound> bounds(std::size_t k, std::uint64_t nodes, Control const& control) {
  require_length(k);
  require_nodes(nodes);
  std::vector<Bound> result;
  run_on_frontier_thread(control, [&](Job& job) {
    std::vector<Ranks> patterns = ::frontier::patterns_of_length(k);
    job.total = patterns.size();
    auto found = [&](std::size_t, ::frontier::BoundsTable const&) { ++job.done; };
    ::frontier::BoundsTable const table =
        ::frontier::bounds_table({.patterns = std::move(patterns), .node_limit = nodes}, primes(),
                                 {.threads = job.threads, .found = found, .stop = &job.stop});
    for (std::size_t i = 0; i < table.patterns.size(); ++i)
      result.push_back(bound_of(table.patterns[i], table.bounds[i]));
  });
  return result;
}

UpperEnd upper_end(Ranks const& ranks, Control const& control) {
  require_pattern(ranks);
  UpperEnd result{ranks, 0, 0, {}, 0, 0};
  run_on_frontier_thread(control, [&](Job& job) {
    job.total = 1;
    ::frontier::SieveSupply const supply = ::frontier::upper_end_supply(ranks.size(), job.threads);
    ::frontier::SieveUpperTable const table = ::frontier::sieve_upper_table({ranks}, supply, job.threads);
    if (auto const& end = table.ends.front()) {
      result.power_of_ten = end->power_of_ten;
      result.residue = end->design.residue;
      for (auto const& range : end->design.ranges) result.ranges.emplace_back(range.after, range.through);
      result.z = end->constants.z;
      result.truncation = end->constants.truncation;
    }
    job.done = 1;
  });
  return result;
}

namespace {

// A block of length k ending at `end`, of at most `most_digits` digits.
void require_block(std::size_t k, mpz_class const& end, std::size_t most_digits) {
  require_length(k);
  if (end < k)
    throw std::invalid_argument("a block of length " + std::to_string(k) + " ends at " + std::to_string(k) +
                                " or later, not at " + end.get_str());
  if (mpz_sizeinbase(end.get_mpz_t(), 10) > most_digits)
    throw std::invalid_argument("the end has more than " + std::to_string(most_digits) + " digits");
}

} // namespace

std::optional<Block> certify(std::size_t k, mpz_class const& end, Control const& control) {
  require_block(k, end, ::frontier::max_number_digits);
  std::optional<Block> result;
  run_on_frontier_thread(control, [&](Job&) {
    if (std::optional<Witness> const w = ::frontier::certify_block(end, k)) result = block_of(*w);
  });
  return result;
}

std::optional<Block> certify_sieved(std::size_t k, mpz_class const& end, std::uint64_t sieved_to,
                                    Control const& control) {
  require_block(k, end, ::frontier::max_witness_digits);
  if (sieved_to < 2 || sieved_to > ::frontier::max_sieved_to)
    throw std::invalid_argument("the sieving bound must be 2 to " + std::to_string(::frontier::max_sieved_to));
  std::optional<Block> result;
  run_on_frontier_thread(control, [&](Job&) {
    if (std::optional<Witness> const w = ::frontier::certify_sieved(end, k, sieved_to)) result = block_of(*w);
  });
  return result;
}

std::optional<std::string> refute(Block const& block, Control const& control) {
  std::size_t const k = block.members.size();
  if (k < 2 || k > longest_pattern)
    return "a block has 2 to " + std::to_string(longest_pattern) + " members, not " + std::to_string(k);
  if (!block.ranks.empty() && block.ranks.size() != k)
    return "the pattern has " + std::to_string(block.ranks.size()) + " ranks for " + std::to_string(k) + " members";
  std::optional<std::string> result;
  run_on_frontier_thread(control, [&](Job&) { result = ::frontier::refute_witness(witness_of(block), k); });
  return result;
}

WitnessSearch witness(Ranks const& ranks, double seconds, std::optional<mpz_class> const& below,
                      Control const& control) {
  require_pattern(ranks);
  require_seconds(seconds);
  WitnessSearch result;
  run_on_frontier_thread(control, [&](Job& job) {
    ::frontier::SearchResult const found = search(ranks, seconds, below, job, true);
    if (found.witness) result.block = block_of(*found.witness);
    result.timed_out = found.timed_out;
    result.designs = found.designs;
    result.designs_scanned = found.designs_scanned;
    result.blocks_scanned = found.blocks_scanned;
    result.blocks_factored = found.blocks_factored;
  });
  return result;
}

Cutoff cutoff(std::size_t k, std::string const& atlas, std::string const& known, double seconds, std::uint64_t nodes,
              Control const& control) {
  require_length(k);
  require_seconds(seconds);
  require_nodes(nodes);
  Cutoff result;
  run_on_frontier_thread(control, [&](Job& job) {
    ::frontier::CutoffRun run;
    run.length = k;
    run.witnesses = known_of(known, job);
    if (!atlas.empty()) {
      ::frontier::CensusAtlas const read = unwrap(::frontier::read_confirmed_atlas(atlas, k, job.threads, &job.stop));
      run.census_to = read.n;
      run.census = unwrap(::frontier::census_blocks(read, k, watch_of(job)));
    }
    job.total = ::frontier::patterns_of_length(k).size();
    job.done = 0;
    run.search = [&](Ranks const& ranks) { return search(ranks, seconds, std::nullopt, job, false).witness; };
    run.order_done = [&job] { ++job.done; };
    run.bounds = [&] { return bounds_of_length(k, nodes, job); };
    run.primes = &primes();
    run.node_limit = nodes;
    run.stop = &job.stop;
    auto const proven = ::frontier::cutoff_of_length(std::move(run));
    if (auto const* c = std::get_if<::frontier::CutoffCertificate>(&proven))
      result = cutoff_of(*c, ::frontier::cutoff_json(*c));
  });
  return result;
}

namespace {

Bracket bracket_of(::frontier::Bracket const& b) {
  Bracket result{b.length,
                 b.census_to,
                 {},
                 b.cutoff_at_least,
                 b.cutoff_at_most,
                 b.cutoff_power_of_ten,
                 b.cutoff_at_most_power_of_ten};
  for (auto const& e : b.entries)
    result.entries.push_back(
        BracketEntry{e.ranks, e.first, e.at_least, e.at_most, e.at_least_power_of_ten, e.at_most_power_of_ten});
  return result;
}

// The bounds of every pattern of length k as --bracket proves them: from
// length 7 on, each unseen order's from the census's reach, in certified
// logarithms too, and from its restrictions.
::frontier::BoundsTable bracket_bounds(std::size_t k, ::frontier::CensusAtlas const& census, std::uint64_t nodes,
                                       Job& job) {
  std::vector<Ranks> patterns = ::frontier::patterns_of_length(k);
  std::vector<mpz_class> reaches;
  if (k >= ::frontier::log_bounds_from)
    for (Ranks const& ranks : patterns) reaches.push_back(census.first.at(ranks) ? mpz_class(0) : census.n);
  job.total = patterns.size();
  job.done = 0;
  return ::frontier::proven_bounds(
      {.patterns = std::move(patterns), .reaches = std::move(reaches), .node_limit = nodes}, primes(),
      {.threads = job.threads,
       .found = [&job](std::size_t, ::frontier::BoundsTable const&) { job.done.fetch_add(1); },
       .stop = &job.stop});
}

} // namespace

Check check(std::string const& certificate_json, Control const& control) {
  Check result;
  if (certificate_json.size() > ::frontier::max_file_bytes) {
    result.reason = "the certificate is larger than " + std::to_string(::frontier::max_file_bytes >> 20) +
                    " MiB, more than any certificate needs";
    return result;
  }
  auto parsed = ::frontier::parse_json(certificate_json);
  if (auto* why = std::get_if<std::string>(&parsed)) {
    result.reason = "not JSON: " + *why;
    return result;
  }
  run_on_frontier_thread(control, [&](Job& job) {
    ::frontier::CertificateLimits limits;
    limits.stop = &job.stop;
    ::frontier::JsonValue const& json = std::get<::frontier::JsonValue>(parsed);
    if (!json.member("cutoff") && json.member("cutoff_at_least")) {
      auto checked = ::frontier::check_bracket(json, primes(), job.threads, limits);
      if (auto* why = std::get_if<std::string>(&checked)) {
        result.reason = *why;
        return;
      }
      result.holds = true;
      result.bracket = bracket_of(std::get<::frontier::Bracket>(checked));
      return;
    }
    auto checked =
        ::frontier::check_certificate(std::get<::frontier::JsonValue>(parsed), primes(), job.threads, limits);
    if (auto* why = std::get_if<std::string>(&checked)) {
      result.reason = *why;
      return;
    }
    result.holds = true;
    result.cutoff = cutoff_of(std::get<::frontier::CutoffCertificate>(checked), {});
  });
  return result;
}

Bracket bracket(std::size_t k, std::string const& atlas, std::string const& known, double seconds, std::uint64_t nodes,
                Control const& control) {
  require_length(k);
  require_seconds(seconds);
  if (atlas.empty()) throw std::invalid_argument("the bracket needs the census's atlas");
  Bracket result;
  run_on_frontier_thread(control, [&](Job& job) {
    ::frontier::CensusAtlas const census = unwrap(::frontier::read_confirmed_atlas(atlas, k, job.threads, &job.stop));
    ::frontier::BracketRun run;
    run.length = k;
    run.census = &census;
    run.witnesses = known_of(known, job);
    if (job.stop) return;
    job.total = census.first.size();
    job.done = 0;
    if (seconds > 0)
      run.search = [&](Ranks const& ranks) { return search(ranks, seconds, std::nullopt, job, false).witness; };
    run.order_done = [&job] { ++job.done; };
    run.bounds = [&] { return bracket_bounds(k, census, nodes, job); };
    run.threads = job.threads;
    run.node_limit = nodes;
    run.stop = &job.stop;
    std::optional<::frontier::Bracket> const b = ::frontier::bracket_of_length(std::move(run));
    if (!b) return;
    if (std::optional<std::string> why = ::frontier::crossed(*b)) throw std::invalid_argument(*why);
    result = bracket_of(*b);
  });
  return result;
}

std::vector<KnownCutoff> known_cutoffs() {
  std::vector<KnownCutoff> result;
  for (auto const& c : ::frontier::known_cutoffs())
    result.push_back(KnownCutoff{c.length, c.at_least, c.at_most, c.source, c.at_least_power_of_ten,
                                 c.at_most_power_of_ten,
                                 c.at_least_tower ? ::frontier::exact_tower_text(*c.at_least_tower) : ""});
  return result;
}

FAt f_at(mpz_class const& n) {
  if (n < 0) throw std::invalid_argument("n must not be negative");
  ::frontier::FAt const f = ::frontier::f_at(n, ::frontier::known_cutoffs());
  return FAt{f.at_least, f.at_most, {}};
}

FAt f_at(std::string const& typed) {
  ::frontier::Tower const n = unwrap(::frontier::read_tower_text(typed));
  ::frontier::FAt const f = ::frontier::f_at(n, ::frontier::known_cutoffs());
  return FAt{f.at_least, f.at_most, ::frontier::exact_tower_text(n)};
}

mpz_class read_number(std::string const& text) { return unwrap(::frontier::read_number_text(text)); }

Ranks read_pattern(std::string const& text) { return unwrap(::frontier::parse_pattern(text)); }

} // namespace orvane::frontier
