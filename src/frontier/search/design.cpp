// Designs for the witness search. A design fixes m modulo a few small
// primes: the residue modulo the primes up to k decides which members 2, 3,
// 5, ... divide, and every larger prime of the design divides the one member
// it is given. Going down the ranks, a member whose ρ = φ(x)/x is not yet
// below the ρ of the member ranked just above it (by a margin) takes primes
// no other member has: the least ones, and to finish, either the next least
// or the largest prime that still reaches the bound (a tight fit leaves the
// members below less to make up). A beam keeps the cheapest partial designs
// (least product of primes) of each residue and margin.
// Cost: M_k residues × margins × k levels × beam × (primes taken) steps.
#include "design.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace frontier {

namespace {

constexpr std::size_t beam = 16; // partial designs kept per residue, margin and share
// The shares (DesignShape): the scan finds the m whose other primes make up
// the rest. Leaving the dearest primes to the scan often pays: a designed
// prime p costs a factor p in the modulus, while the scan may use any of
// many primes that happen to divide the member.

struct Partial {
  std::vector<double> log_rho;
  std::vector<std::uint32_t> taken; // the primes above k taken so far
  std::vector<std::uint32_t> owner; // the member each divides
  double cost = 0;                  // Σ log p over `taken`
  double mass = 0;                  // Σ −log(1 − 1/p) over `taken`: how far the primes lowered ρ
};

bool is_taken(Partial const& partial, std::uint32_t p) {
  return std::find(partial.taken.begin(), partial.taken.end(), p) != partial.taken.end();
}

// Every way the design gives `member` primes until its log ρ is below `target`.
void extend(Partial const& partial, std::size_t member, double target, std::vector<std::uint32_t> const& large,
            std::size_t most_taken, std::vector<Partial>& out) {
  if (partial.log_rho[member] < target) {
    out.push_back(partial);
    return;
  }
  Partial grown = partial;
  for (std::size_t j = 0; j < large.size() && grown.taken.size() < partial.taken.size() + most_taken; ++j) {
    std::uint32_t const p = large[j];
    if (is_taken(partial, p)) continue;
    // The largest free prime q ≥ p with log(1 − 1/q) < target − log ρ finishes the member.
    double const room = target - grown.log_rho[member]; // negative
    double const bound = 1.0 / -std::expm1(room);       // q < bound
    auto top = std::lower_bound(large.begin() + static_cast<std::ptrdiff_t>(j), large.end(),
                                static_cast<std::uint32_t>(std::min(bound, 4e9)));
    while (top != large.begin() + static_cast<std::ptrdiff_t>(j)) {
      --top;
      if (*top < bound && !is_taken(partial, *top)) {
        Partial finished = grown;
        finished.taken.push_back(*top);
        finished.owner.push_back(static_cast<std::uint32_t>(member));
        finished.log_rho[member] += std::log1p(-1.0 / *top);
        finished.cost += std::log(static_cast<double>(*top));
        finished.mass -= std::log1p(-1.0 / *top);
        out.push_back(std::move(finished));
        break;
      }
    }
    grown.taken.push_back(p);
    grown.owner.push_back(static_cast<std::uint32_t>(member));
    grown.log_rho[member] += std::log1p(-1.0 / p);
    grown.cost += std::log(static_cast<double>(p));
    grown.mass -= std::log1p(-1.0 / p);
    if (grown.log_rho[member] < target) {
      out.push_back(std::move(grown));
      return;
    }
  }
}

// The tight way: going up from the least free prime, take each prime that
// does not carry ρ below the target, skip each that would, and finish with
// the tightest prime that crosses it. ρ lands just below the target, and
// the primes skipped are left to the members below.
void extend_tight(Partial const& partial, std::size_t member, double target, std::vector<std::uint32_t> const& large,
                  std::vector<Partial>& out) {
  std::vector<std::uint32_t> taken = partial.taken;
  std::sort(taken.begin(), taken.end());
  Partial grown = partial;
  auto take = [&](std::uint32_t p) {
    grown.taken.push_back(p);
    grown.owner.push_back(static_cast<std::uint32_t>(member));
    grown.log_rho[member] += std::log1p(-1.0 / p);
    grown.cost += std::log(static_cast<double>(p));
    grown.mass -= std::log1p(-1.0 / p);
  };
  std::uint32_t crossing = 0; // the last prime skipped: the tightest that crosses
  for (std::uint32_t p : large) {
    double const need = grown.log_rho[member] - target;
    if (need <= 0) break;
    if (std::binary_search(taken.begin(), taken.end(), p)) continue;
    if (-std::log1p(-1.0 / p) <= need)
      take(p);
    else
      crossing = p;
  }
  if (grown.log_rho[member] >= target) {
    if (crossing == 0) return;
    take(crossing);
  }
  out.push_back(std::move(grown));
}

} // namespace

void settle_class(Design& design) {
  design.modulus = 1;
  design.residue = 0;
  for (std::size_t j = 0; j < design.primes.size(); ++j) {
    unsigned long const p = design.primes[j];
    unsigned long const have = mpz_fdiv_ui(design.residue.get_mpz_t(), p);
    mpz_class const step(mpz_fdiv_ui(design.modulus.get_mpz_t(), p)), p_z(p);
    mpz_class inverse;
    mpz_invert(inverse.get_mpz_t(), step.get_mpz_t(), p_z.get_mpz_t());
    unsigned long const need = (design.residues[j] + p - have) % p;
    design.residue += design.modulus * (need * inverse.get_ui() % p);
    design.modulus *= p;
  }
}

DesignShape sieved_shape() { return DesignShape{{1.0003}, {1.0}, 64, 64, {false, true}, 32768, true}; }

std::vector<Design> designs_for(Ranks const& ranks, std::vector<std::uint32_t> const& primes,
                                DesignShape const& shape) {
  std::size_t const k = ranks.size();
  std::vector<std::size_t> by_rank(k); // by_rank[r]: the member of rank r
  for (std::size_t i = 0; i < k; ++i) by_rank[ranks[i]] = i;
  std::vector<std::uint32_t> small, large;
  for (std::uint32_t p : primes) (p <= k ? small : large).push_back(p);
  if (large.size() > shape.most_large) large.resize(shape.most_large);
  std::vector<std::uint32_t> const least(
      large.begin(), large.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(large.size(), 4096)));
  unsigned long cases = 1;
  for (std::uint32_t p : small) cases *= p;

  std::vector<std::pair<std::pair<double, std::size_t>, Design>> found; // (cost, share), design
  for (unsigned long m = 0; m < cases; ++m) {
    Partial start;
    start.log_rho.assign(k, 0.0);
    for (std::uint32_t p : small)
      for (std::size_t i = 0; i < k; ++i)
        if ((m + 1 + i) % p == 0) start.log_rho[i] += std::log1p(-1.0 / p);
    for (bool const by_mass : shape.by_mass)
      for (double margin : shape.margins)
        for (std::size_t s = 0; s < shape.shares.size(); ++s) {
          double const share = shape.shares[s];
          std::vector<Partial> level{start};
          for (std::size_t r = k - 1; r-- > 0;) {
            std::size_t const member = by_rank[r], above = by_rank[r + 1];
            std::vector<Partial> next;
            for (Partial const& partial : level) {
              double const target = partial.log_rho[above] - std::log(margin) - std::log(share);
              extend(partial, member, target, least, shape.most_taken, next);
              if (shape.tight && partial.log_rho[member] >= target) extend_tight(partial, member, target, large, next);
            }
            std::sort(next.begin(), next.end(), [&](Partial const& a, Partial const& b) {
              return by_mass ? a.mass < b.mass || (a.mass == b.mass && a.cost < b.cost) : a.cost < b.cost;
            });
            if (next.size() > beam) next.resize(beam);
            level = std::move(next);
          }
          for (Partial const& partial : level) {
            Design design;
            std::vector<std::pair<std::uint32_t, std::uint32_t>> conditions;
            for (std::uint32_t p : small) conditions.emplace_back(p, static_cast<std::uint32_t>(m % p));
            for (std::size_t j = 0; j < partial.taken.size(); ++j) {
              std::uint32_t const p = partial.taken[j];
              conditions.emplace_back(p, static_cast<std::uint32_t>((p - (1 + partial.owner[j]) % p) % p));
            }
            std::sort(conditions.begin(), conditions.end());
            for (auto const& [p, residue] : conditions) {
              design.primes.push_back(p);
              design.residues.push_back(residue);
            }
            design.log_rho = partial.log_rho;
            found.emplace_back(std::make_pair(partial.cost, s), std::move(design));
          }
        }
  }
  std::sort(found.begin(), found.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
  std::vector<Design> designs;
  std::map<std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>>, bool> seen;
  std::vector<std::size_t> kept(shape.shares.size(), 0);
  for (auto& [key, design] : found) { // the class of each design kept, once
    if (kept[key.second] == shape.kept / shape.shares.size()) continue;
    if (!seen.emplace(std::make_pair(design.primes, design.residues), true).second) continue;
    ++kept[key.second];
    settle_class(design);
    designs.push_back(std::move(design));
  }
  return designs;
}

} // namespace frontier
