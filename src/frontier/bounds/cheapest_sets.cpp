// The cheapest family of prime sets for one block order: best-first search
// (A*) over which primes each member takes, members in the order of the
// problem and primes in increasing order, each node branching on whether the
// current member takes the next prime it may use. A member's set is complete
// as soon as its ρ falls below its bound, so only minimal sets are built.
// A node's key only ever bounds from below the value of every real family
// under it (docs/frontier.md, facts 1 to 6): the product of the fewest least
// primes a member may still take; bounds through the members above it; the
// shared supply of primes of any group of members; a range of primes any one
// of which completes a member taken as one node. The first complete family
// taken from the queue is therefore at most the cheapest real one. All
// arithmetic is on GMP integers. Cost: per node, a few walks of O(r) small
// multiplications or O(log r) large ones, r the primes a member still needs,
// for each member and group of members; nodes are kept until the search ends
// (at the node limit, or when the least open key has not grown for
// stall_nodes expansions),
// about 1 KB each with their sets (400 MB at the default limit of 400000).
#include "cheapest_sets.hpp"

#include "prime_supply.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <utility>

namespace frontier {

namespace {

struct Node {
  mpz_class bound;
  std::uint64_t serial = 0;
  std::uint32_t problem = 0;
  std::uint32_t member = 0; // members before this one have their sets
  std::size_t next = 0;     // the least prime index the current member may still take
  std::vector<std::vector<std::uint32_t>> sets;
  // A member completed by one prime from a range (see expand): the least of
  // them, which no other member is kept from taking.
  std::vector<std::optional<std::uint32_t>> loose;
  bool beyond_list = false;       // a member completed with primes past the list
  std::vector<Ratio> rho;         // ρ of each member so far (at least its final ρ)
  std::vector<mpz_class> product; // the product of its primes so far, residues included
};

using NodePtr = std::unique_ptr<Node>;

struct LaterFirst {
  bool operator()(NodePtr const& a, NodePtr const& b) const {
    if (a->bound != b->bound) return a->bound > b->bound;
    return a->serial > b->serial;
  }
};

// The member's bound on ρ from its ceiling and the bounds (ub) on the final
// ρ of the members above it; none when nothing bounds it.
std::optional<Ratio> rho_bound(Member const& member, std::vector<Ratio> const& ub) {
  std::optional<Ratio> bound = member.ceiling;
  for (Relation const& relation : member.below) {
    Ratio candidate = times(ub[relation.above], relation.slack);
    if (!bound || less(candidate, *bound)) bound = std::move(candidate);
  }
  return bound;
}

// Bounds on every member's final ρ: exact for the members whose sets are
// complete; for the others their ρ so far, or their bound if less, since a
// set is complete only once its ρ is below its bound.
std::vector<Ratio> final_rho_bounds(Node const& node, SetProblem const& problem) {
  std::vector<Ratio> ub = node.rho;
  for (std::size_t m = node.member; m < problem.members.size(); ++m) {
    std::optional<Ratio> const bound = rho_bound(problem.members[m], ub);
    if (bound && less(*bound, ub[m])) ub[m] = *bound;
  }
  return ub;
}

// Every prime index some member of the node holds, sorted.
std::vector<std::uint32_t> taken_primes(Node const& node) {
  std::vector<std::uint32_t> taken;
  for (auto const& set : node.sets) taken.insert(taken.end(), set.begin(), set.end());
  std::sort(taken.begin(), taken.end());
  return taken;
}

void set_bound(Node& node, SetProblem const& problem, Supply const& supply) {
  std::vector<std::uint32_t> const taken = taken_primes(node);
  mpz_class bound = problem.floor;
  std::vector<Ratio> const ub = final_rho_bounds(node, problem);
  std::vector<Need> needs;
  for (std::size_t m = 0; m < problem.members.size(); ++m) {
    Member const& member = problem.members[m];
    mpz_class value = node.product[m];
    if (m >= node.member) {
      std::size_t const from = m == node.member ? node.next : problem.first_prime;
      std::optional<Ratio> const rho_bound_m = rho_bound(member, ub);
      value *= least_product(supply, from, taken, node.rho[m], rho_bound_m);
      if (rho_bound_m && !less(node.rho[m], *rho_bound_m))
        needs.push_back(Need{node.product[m], node.rho[m], *rho_bound_m});
    }
    value += member.to_end;
    if (value > bound) bound = value;
  }
  if (needs.size() >= 2) {
    mpz_class const shared = shared_supply_bound(needs, supply, problem.first_prime, taken);
    if (shared > bound) bound = shared;
  }
  node.bound = std::move(bound);
}

NodePtr root(SetProblem const& problem, std::uint32_t index) {
  auto node = std::make_unique<Node>();
  node->problem = index;
  node->next = problem.first_prime;
  std::size_t const count = problem.members.size();
  node->sets.resize(count);
  node->loose.resize(count);
  for (Member const& member : problem.members) {
    node->rho.push_back(member.residue_rho);
    node->product.push_back(member.residue_product);
  }
  return node;
}

void finish_member(Node& node, SetProblem const& problem) {
  ++node.member;
  node.next = problem.first_prime;
}

bool is_taken(Node const& node, std::uint32_t index) {
  for (auto const& set : node.sets)
    if (std::find(set.begin(), set.end(), index) != set.end()) return true;
  return false;
}

Cheapest result_of(Node const& node, std::vector<std::uint32_t> const& primes, bool exact, std::uint64_t nodes) {
  Cheapest result;
  result.bound = node.bound;
  result.exact = exact;
  result.problem = node.problem;
  result.nodes = nodes;
  result.taken = node.sets;
  result.least = node.loose;
  result.beyond_list = node.beyond_list;
  for (std::size_t m = 0; m < node.sets.size(); ++m) {
    std::vector<std::uint32_t> values;
    for (std::uint32_t index : node.sets[m]) values.push_back(primes[index]);
    if (node.loose[m]) values.push_back(primes[*node.loose[m]]);
    result.sets.push_back(std::move(values));
    result.last_is_least.push_back(node.loose[m].has_value());
  }
  return result;
}

// The least integer B such that one more prime p completes the member exactly
// when p < B; none when every prime does (its ρ so far equals its bound).
std::optional<mpz_class> completing_limit(Ratio const& rho, Ratio const& bound) {
  // rho (1 − 1/p) < bound  ⇔  p (rho.num bound.den − bound.num rho.den) < rho.num bound.den
  mpz_class const top = rho.num * bound.den;
  mpz_class const gap = top - bound.num * rho.den;
  if (gap == 0) return std::nullopt;
  mpz_class limit;
  mpz_cdiv_q(limit.get_mpz_t(), top.get_mpz_t(), gap.get_mpz_t());
  return limit;
}

} // namespace

std::optional<mpz_class> family_value(SetProblem const& problem, Cheapest const& found,
                                      std::vector<std::uint32_t> const& primes) {
  if (!found.exact || found.beyond_list) return std::nullopt;
  std::size_t const count = problem.members.size();
  std::vector<Ratio> rho;
  std::vector<mpz_class> product;
  for (Member const& member : problem.members) {
    rho.push_back(member.residue_rho);
    product.push_back(member.residue_product);
  }
  mpz_class value = problem.floor;
  for (std::size_t m = 0; m < count; ++m) {
    std::optional<Ratio> const bound = rho_bound(problem.members[m], rho);
    auto complete = [&] { return !bound || less(rho[m], *bound); };
    if (found.taken[m].empty() && !found.least[m]) {
      if (!complete()) return std::nullopt;
    } else {
      if (complete()) return std::nullopt; // here the empty set would be minimal
      for (std::uint32_t index : found.taken[m]) {
        remove_share_of(rho[m], primes[index]);
        product[m] *= primes[index];
        // Only the last prime of a set without a least prime completes it.
        if (complete() != (!found.least[m] && index == found.taken[m].back())) return std::nullopt;
      }
      if (found.least[m]) {
        if (!problem.merge_completions) return std::nullopt;
        std::optional<mpz_class> const limit = completing_limit(rho[m], *bound);
        if (limit && primes[*found.least[m]] >= *limit) return std::nullopt;
        product[m] *= primes[*found.least[m]];
        if (limit) rho[m] = times(rho[m], Ratio{*limit - 2, *limit - 1});
      }
    }
    mpz_class const end = product[m] + problem.members[m].to_end;
    if (end > value) value = end;
  }
  return value;
}

Cheapest cheapest_sets(std::vector<SetProblem> const& problems, std::vector<std::uint32_t> const& primes,
                       std::uint64_t node_limit, std::atomic<bool> const* stop) {
  std::size_t first = primes.size();
  for (SetProblem const& problem : problems) first = std::min(first, problem.first_prime);
  Supply const supply(primes, first);
  std::vector<NodePtr> queue;
  std::uint64_t serial = 0;
  auto push = [&](NodePtr node) {
    node->serial = serial++;
    set_bound(*node, problems[node->problem], supply);
    queue.push_back(std::move(node));
    std::push_heap(queue.begin(), queue.end(), LaterFirst{});
  };
  for (std::uint32_t i = 0; i < problems.size(); ++i) push(root(problems[i], i));

  std::uint64_t expanded = 0;
  // The largest least open key so far, and when it last grew. Each least
  // open key was a lower bound of every family when it was taken, so the
  // largest of them is one too.
  mpz_class least_open = 0;
  std::uint64_t grew_at = 0;
  while (!queue.empty()) {
    std::pop_heap(queue.begin(), queue.end(), LaterFirst{});
    NodePtr node = std::move(queue.back());
    queue.pop_back();
    SetProblem const& problem = problems[node->problem];
    if (node->member == problem.members.size()) {
      Cheapest result = result_of(*node, primes, true, expanded);
      if (least_open > result.bound) {
        result.own_value = std::move(result.bound);
        result.bound = least_open;
      }
      return result;
    }
    if (node->bound > least_open) {
      least_open = node->bound;
      grew_at = expanded;
    }
    bool const stalled = expanded - grew_at == stall_nodes;
    if (expanded == node_limit || stalled || (stop && stop->load(std::memory_order_relaxed))) {
      Cheapest result = result_of(*node, primes, false, expanded);
      result.bound = least_open;
      result.stalled = stalled;
      return result;
    }
    ++expanded;

    std::size_t const m = node->member;
    std::optional<Ratio> const bound = rho_bound(problem.members[m], node->rho); // members above are complete
    bool const satisfied = !bound || less(node->rho[m], *bound);
    if (node->sets[m].empty() && satisfied) { // the empty set is its only minimal set
      finish_member(*node, problem);
      push(std::move(node));
      continue;
    }
    std::size_t q = node->next;
    while (q < primes.size() && is_taken(*node, static_cast<std::uint32_t>(q))) ++q;
    if (q == primes.size()) { // past the list: the member completes with a product bounded below
      node->product[m] *= *least_product_walked(primes, q, {}, node->rho[m], *bound);
      node->rho[m] = *bound;
      node->beyond_list = true;
      finish_member(*node, problem);
      push(std::move(node));
      continue;
    }

    std::optional<mpz_class> const limit = completing_limit(node->rho[m], *bound);
    auto without = std::make_unique<Node>(*node);
    if (problem.merge_completions && (!limit || primes[q] < *limit)) {
      // Every prime p from q up to the limit completes the set alone. They
      // are one node: the member's product with the least of them, its ρ
      // with the largest, and none of them withheld from the other members,
      // which bounds each of the sets it stands for. The other child takes
      // two or more primes, all at least the limit.
      node->loose[m] = static_cast<std::uint32_t>(q);
      node->product[m] *= primes[q];
      if (limit) node->rho[m] = times(node->rho[m], Ratio{*limit - 2, *limit - 1}); // p ≤ limit − 1
      finish_member(*node, problem);
      push(std::move(node));
      if (!limit) continue;
      std::size_t const past =
          limit->fits_ulong_p() ? static_cast<std::size_t>(
                                      std::lower_bound(primes.begin(), primes.end(), limit->get_ui()) - primes.begin())
                                : primes.size();
      without->next = past;
      push(std::move(without));
      continue;
    }
    without->next = q + 1;
    node->sets[m].push_back(static_cast<std::uint32_t>(q));
    remove_share_of(node->rho[m], primes[q]);
    node->product[m] *= primes[q];
    if (less(node->rho[m], *bound)) {
      finish_member(*node, problem);
    } else {
      node->next = q + 1;
    }
    push(std::move(node));
    push(std::move(without));
  }
  Cheapest none; // unreachable: a problem always has a family
  return none;
}

} // namespace frontier
