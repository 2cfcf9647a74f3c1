// The exact first occurrences of the costly orders. Every block with such an
// order has an anchor among its members (forced_pairs), so the blocks that
// end by a reach R and contain an anchor y ≤ R, y at any of the k
// positions, are all the candidates; the anchors up to R are listed exactly
// (thirds.cpp). A candidate is ruled out when exact bounds of φ from its
// members' primes up to 2^16 contradict every costly order; the rest are
// factored completely, primes proven prime. Cost: k blocks per anchor, 2k − 1
// members' bounds per anchor, and the factoring of the blocks left open.
#include "cutoff_proof.hpp"

#include "bounds_table.hpp"
#include "pattern_bound.hpp"
#include "thirds.hpp"

#include <algorithm>

namespace frontier {

std::optional<Anchoring> anchoring(Ranks const& ranks, unsigned denominator, mpz_class const& reach,
                                   std::vector<std::uint32_t> const& primes, std::uint64_t node_limit,
                                   std::atomic<bool> const* stop) {
  Anchoring result;
  std::vector<std::optional<ForcedPair>> const pairs = forced_pairs(ranks, denominator);
  for (unsigned a = 0; a < 6; ++a) {
    if (pairs[a]) {
      result.pairs.push_back(*pairs[a]);
      continue;
    }
    for (std::uint64_t nodes = std::min<std::uint64_t>(20000, node_limit);; nodes = std::min(nodes * 20, node_limit)) {
      PatternBound const bound = pattern_bound(ranks, primes, nodes, a, stop);
      if (stop && stop->load()) return std::nullopt;
      if (bound.below > reach) {
        result.bounds.push_back(AlignmentBound{a, bound.below, nodes});
        break;
      }
      if (bound.exact || nodes == node_limit) return std::nullopt;
    }
  }
  return result;
}

std::optional<std::vector<mpz_class>> anchors_up_to(mpz_class const& limit, std::size_t k, unsigned denominator,
                                                    std::vector<std::uint32_t> const& primes) {
  Thirds const thirds = thirds_up_to(limit, static_cast<unsigned>(k - 1), primes, 1u << 22, denominator);
  if (!thirds.complete) return std::nullopt;
  std::vector<mpz_class> anchors;
  for (mpz_class const& y : thirds.values)
    for (mpz_class x = y; x <= limit; x *= 3) {
      anchors.push_back(x);
      if (denominator == 3) break;
    }
  std::sort(anchors.begin(), anchors.end());
  return anchors;
}

std::vector<mpz_class> open_blocks(std::size_t k, CostlyOrders const& costly, std::vector<mpz_class> const& anchors,
                                   mpz_class const& reach, std::vector<std::uint32_t> const& sieve_primes,
                                   std::uint64_t& blocks) {
  std::vector<mpz_class> open;
  for (mpz_class const& y : anchors) {
    // The bounds of y − (k − 1), ..., y + (k − 1), each once.
    std::vector<TotientBounds> around;
    for (std::size_t d = 0; d + 1 < 2 * k; ++d) {
      mpz_class const x = y + d - (k - 1);
      around.push_back(x >= 1 ? totient_bounds(x, sieve_primes) : TotientBounds{});
    }
    for (std::size_t i = 0; i < k; ++i) { // y is member i
      if (y <= i) continue;
      mpz_class const end = y - i + (k - 1);
      if (end > reach) continue;
      ++blocks;
      std::vector<TotientBounds> const members(around.begin() + static_cast<std::ptrdiff_t>(k - 1 - i),
                                               around.begin() + static_cast<std::ptrdiff_t>(2 * k - 1 - i));
      bool const ruled_out = std::all_of(costly.orders.begin(), costly.orders.end(),
                                         [&](auto const& order) { return bounds_exclude(members, order.first); });
      if (!ruled_out) open.push_back(end);
    }
  }
  std::sort(open.begin(), open.end());
  open.erase(std::unique(open.begin(), open.end()), open.end());
  return open;
}

FirstBlocks first_blocks(std::size_t k, CostlyOrders const& costly, mpz_class const& reach,
                         std::vector<std::uint32_t> const& primes, std::vector<std::uint32_t> const& sieve_primes) {
  FirstBlocks found;
  found.reach = reach;
  std::optional<std::vector<mpz_class>> anchors = anchors_up_to(reach, k, costly.denominator, primes);
  found.complete = anchors.has_value();
  if (anchors) found.anchors = std::move(*anchors);
  for (mpz_class const& end : open_blocks(k, costly, found.anchors, reach, sieve_primes, found.blocks)) {
    std::optional<Witness> block = certify_block(end, k);
    if (!block) continue; // a factor not proven prime: the block stays open, and a check refuses it
    auto const order = costly.orders.find(block->ranks); // none for a tie
    if (order != costly.orders.end() && !found.first.count(block->ranks)) found.first.emplace(block->ranks, *block);
    found.factored.push_back(std::move(*block));
  }
  return found;
}

std::vector<std::uint32_t> sieve_primes_of(std::vector<std::uint32_t> const& primes) {
  std::vector<std::uint32_t> sieve;
  for (std::uint32_t p : primes)
    if (p <= 65536) sieve.push_back(p);
  return sieve;
}

void conclude(CutoffCertificate& c) {
  c.cutoff.reset();
  c.at_most.reset();
  mpz_class last_first = 0;
  bool every_first = true;
  for (auto const& [ranks, anchoring] : c.costly.orders) {
    auto const first = c.blocks.first.find(ranks);
    if (first == c.blocks.first.end())
      every_first = false;
    else
      last_first = std::max(last_first, first->second.end);
  }
  for (auto const& [ranks, first] : c.census) last_first = std::max(last_first, first.end);
  mpz_class last_other = 0;
  bool every_other = true;
  for (Ranks const& ranks : patterns_of_length(c.length)) {
    if (c.costly.orders.count(ranks) || c.census.count(ranks)) continue;
    auto const other = c.others.find(ranks);
    if (other == c.others.end())
      every_other = false;
    else
      last_other = std::max(last_other, other->second.end);
  }
  c.at_least = std::max(c.lower, every_first ? last_first : mpz_class(c.blocks.reach + 1));
  if (every_first && every_other && last_other <= last_first && last_first > 0) c.cutoff = last_first;
  if (every_first && every_other) c.at_most = std::max(last_first, last_other);
}

CutoffCertificate prove_cutoff(std::size_t k, std::map<Ranks, Witness> census, mpz_class const& census_to,
                               std::map<Ranks, Witness> witnesses, mpz_class const& lower,
                               std::vector<std::uint32_t> const& primes, std::uint64_t node_limit,
                               std::atomic<bool> const* stop) {
  auto stopped = [stop] { return stop && stop->load(); };
  std::vector<std::uint32_t> const sieve_primes = sieve_primes_of(primes);
  for (unsigned denominator : {3u, 2u}) {
    CutoffCertificate c;
    c.length = k;
    c.lower = lower;
    c.census = census;
    c.census_to = census_to;
    c.costly.denominator = denominator;
    mpz_class last_first = lower;
    for (auto const& [ranks, first] : census) last_first = std::max(last_first, first.end);
    bool proven = true;
    for (;;) {
      // The orders whose witnesses lie past the last first block known.
      std::vector<Ranks> dear;
      for (Ranks const& ranks : patterns_of_length(k)) {
        if (c.costly.orders.count(ranks) || census.count(ranks)) continue;
        auto const witness = witnesses.find(ranks);
        if (witness == witnesses.end())
          proven = false;
        else if (witness->second.end > last_first)
          dear.push_back(ranks);
      }
      if (stopped()) proven = false; // what a stopped search gave proves nothing
      if (!proven || dear.empty()) break;
      // Anchor those that can be, past the reach of all of them; one that
      // cannot is left out (a later first block may pass its witness), and
      // the reach shrinks to the others.
      auto reach_of = [&](std::vector<Ranks> const& more) {
        mpz_class reach = 0;
        for (auto const& [ranks, anchoring] : c.costly.orders) reach = std::max(reach, witnesses.at(ranks).end);
        for (Ranks const& ranks : more) reach = std::max(reach, witnesses.at(ranks).end);
        return reach;
      };
      std::map<Ranks, Anchoring> anchored;
      for (Ranks const& ranks : dear) {
        std::vector<Ranks> rest;
        for (Ranks const& other : dear)
          if (anchored.count(other) || other >= ranks) rest.push_back(other);
        if (std::optional<Anchoring> found = anchoring(ranks, denominator, reach_of(rest), primes, node_limit, stop))
          anchored.emplace(ranks, std::move(*found));
      }
      if (anchored.empty() || stopped()) {
        proven = false;
        break;
      }
      std::vector<Ranks> taken;
      for (auto& [ranks, anchoring] : anchored) taken.push_back(ranks);
      mpz_class const reach = reach_of(taken);
      for (auto& [ranks, anchoring] : anchored) c.costly.orders[ranks] = std::move(anchoring);
      for (auto& [ranks, anchoring] : c.costly.orders) { // earlier anchorings must pass the new reach too
        bool const holds = std::all_of(anchoring.bounds.begin(), anchoring.bounds.end(),
                                       [&](AlignmentBound const& b) { return b.below > reach; });
        if (holds) continue;
        std::optional<Anchoring> found = frontier::anchoring(ranks, denominator, reach, primes, node_limit, stop);
        if (!found) {
          proven = false;
          break;
        }
        anchoring = std::move(*found);
      }
      if (stopped()) proven = false;
      if (!proven) break;
      c.blocks = first_blocks(k, c.costly, reach, primes, sieve_primes);
      if (!c.blocks.complete) {
        proven = false;
        break;
      }
      for (auto const& [ranks, first] : c.blocks.first) last_first = std::max(last_first, first.end);
    }
    if (!proven && stopped()) break;
    if (!proven) continue;
    for (auto& [ranks, witness] : witnesses)
      if (!c.costly.orders.count(ranks)) c.others.emplace(ranks, std::move(witness));
    conclude(c);
    return c;
  }
  CutoffCertificate c; // nothing proven beyond the census and the witnesses
  c.length = k;
  c.lower = lower;
  c.census = std::move(census);
  c.census_to = census_to;
  c.others = std::move(witnesses);
  conclude(c);
  return c;
}

} // namespace frontier
