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
#include "thirds.hpp"

#include <algorithm>

namespace frontier {

CostlyOrders costly_orders(std::size_t k) {
  CostlyOrders costly;
  for (unsigned denominator : {3u, 2u}) {
    costly.denominator = denominator;
    for (Ranks const& ranks : patterns_of_length(k))
      if (std::optional<std::vector<ForcedPair>> pairs = forced_pairs(ranks, denominator))
        costly.orders.emplace(ranks, std::move(*pairs));
    if (!costly.orders.empty()) break;
  }
  return costly;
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
    if (!block) continue; // two equal totients: no strict order
    auto const order = costly.orders.find(block->ranks);
    if (order != costly.orders.end() && !found.first.count(block->ranks)) found.first.emplace(block->ranks, *block);
    found.factored.push_back(std::move(*block));
  }
  return found;
}

} // namespace frontier
