#pragma once

#include "ratio.hpp"

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace frontier {

// Products beyond 2^product_bits_followed are not followed further: a walk
// stops there with a product that is still a lower bound (so a bound may
// plateau at this cap divided among the members, never pass a true value).
inline constexpr std::size_t product_bits_followed = 32768;

// The primes of the list from `first` on with the products of their p and of
// their p − 1 before each index, as far as 2^(2·product_bits_followed):
// den[i] = ∏ p_j and num[i] = ∏ (p_j − 1) over first ≤ j < first + i. Built
// once a search, so that a run of the least primes is priced by a few
// multiplications instead of one per prime. From the start of the list:
// 4734 primes (to 45691) and 35 MiB of prefix products.
struct Supply {
  std::vector<std::uint32_t> const& primes;
  std::size_t first;
  std::vector<mpz_class> num{1};
  std::vector<mpz_class> den{1};

  Supply(std::vector<std::uint32_t> const& list, std::size_t from);
};

// The least product of primes from index `from` on, none of them taken
// (`taken` sorted), that can bring rho below bound, by a walk one prime at a
// time (at most `steps` primes of the list; nothing if they do not suffice).
// Past the end of the list every prime is taken to be the list's last plus
// one, which keeps the product a lower bound (up to 256 such primes).
std::optional<mpz_class> least_product_walked(std::vector<std::uint32_t> const& primes, std::size_t from,
                                              std::vector<std::uint32_t> const& taken, Ratio const& rho,
                                              Ratio const& bound, std::size_t steps = SIZE_MAX);

// The same least product from the supply's products (1 when there is no
// bound or rho is already below it): the product of the fewest least such
// primes, since any set that does it has at least as many primes, each at
// least as large.
mpz_class least_product(Supply const& supply, std::size_t from, std::vector<std::uint32_t> const& taken,
                        Ratio const& rho, std::optional<Ratio> const& bound);

// What a member still lacks: its product so far, its ρ so far and the bound
// its ρ must fall below.
struct Need {
  mpz_class product;
  Ratio rho;
  Ratio bound;
};

// The least product that members with disjoint sets, drawing on one supply
// of primes, force on the largest of them (0 for fewer than two).
mpz_class shared_supply_bound(std::vector<Need> const& needs, Supply const& supply, std::size_t first,
                              std::vector<std::uint32_t> const& taken);

} // namespace frontier
